#pragma once

#include <string>
#include <string_view>

namespace velorin::console {

// One key as the program sees it: a character as its UTF-8 text, a control key
// as its control character, and a function or cursor key as a text of two
// characters, a NUL and a letter, so no such key ever equals "N" or "n".
struct Key {
  std::string text;

  friend bool operator==(const Key& a, const Key& b) = default;
};

namespace keys {
inline const Key kEnter{"\r"};
inline const Key kEscape{"\x1b"};
inline const Key kBackspace{"\b"};
inline const Key kTab{"\t"};
inline const Key kClearLine{"\x15"};  // Ctrl-U
// Ctrl-L: the screen is drawn afresh where a key is awaited; no answer, no
// typed character.
inline const Key kRepaint{"\x0c"};
inline const Key kUp{std::string("\0H", 2)};
inline const Key kDown{std::string("\0P", 2)};
inline const Key kLeft{std::string("\0K", 2)};
inline const Key kRight{std::string("\0M", 2)};
inline const Key kHome{std::string("\0G", 2)};
inline const Key kEnd{std::string("\0O", 2)};
inline const Key kInsert{std::string("\0R", 2)};
inline const Key kDelete{std::string("\0S", 2)};
inline const Key kPageUp{std::string("\0I", 2)};
inline const Key kPageDown{std::string("\0Q", 2)};

// F1 to F12 as "\0" followed by 'a' to 'l'.
[[nodiscard]] inline Key function(int number) {
  return Key{std::string(1, '\0') + static_cast<char>('a' + (number - 1))};
}

[[nodiscard]] inline bool isFunctionOrCursor(const Key& key) {
  return key.text.size() == 2 && key.text[0] == '\0';
}

// A key that stands for one typed character (UTF-8 text of one code point).
[[nodiscard]] Key character(char32_t c);
}  // namespace keys

// UTF-8 helper shared by the screens and the line editor.
[[nodiscard]] std::u32string decodeUtf8(std::string_view text);

}  // namespace velorin::console
