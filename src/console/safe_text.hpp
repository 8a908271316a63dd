#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/utf8.hpp"

namespace velorin::console {

// A character that would act on the terminal instead of showing: the C0
// controls below U+0020, DEL and the C1 controls U+0080 to U+009F (U+009B
// starts a control sequence on many terminals, as ESC [ does).
[[nodiscard]] constexpr bool isControlCharacter(char32_t c) noexcept {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// A byte of UTF-8 text that is a control character by itself: C0 or DEL. A
// byte from 0x80 on is part of a longer character, which isControlCharacter
// judges once decoded.
[[nodiscard]] constexpr bool isControlByte(unsigned char byte) noexcept {
  return byte < 0x80 && isControlCharacter(byte);
}

// The most bytes of an outside text a message echoes; a longer one is cut
// there and ends in "...".
inline constexpr std::size_t kEchoBytes = 160;

// An outside text (TERM, an argument, a printer setting, a printer command's
// error line) as it can stand in a one-line message on the terminal: every
// control character and every byte that is no UTF-8 character becomes
// `replacement`, so nothing in it can act on the screen; other characters
// stay. A text longer than maxBytes after that is cut at a character
// boundary and ends in "...".
[[nodiscard]] inline std::string withControlsReplaced(std::string_view text, char replacement,
                                                      std::size_t maxBytes = kEchoBytes) {
  std::string out;
  out.reserve(std::min(text.size(), maxBytes + 3));
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Character c = decodeCharacter(text, at);
    const std::size_t length = c.length == 0 ? text.size() - at : c.length;
    const bool shows = c.valid && !isControlCharacter(c.character);
    if (out.size() + (shows ? length : 1) > maxBytes) {
      out += "...";
      break;
    }
    if (shows) {
      out.append(text.substr(at, length));
    } else {
      out += replacement;
    }
    // A character cut short by the end of the text is one replacement.
    at += length;
  }
  return out;
}

}  // namespace velorin::console
