/*
 * Converts one code point to a key's UTF-8 text, and UTF-8 text to code points.
 */
#include "console/key.hpp"

#include "console/utf8.hpp"

namespace velorin::console {

Key keys::character(char32_t c) {
  Key key;
  appendUtf8(key.text, c);
  return key;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = decodeCharacter(text, i);
    // Appended before the length check, so a cut-off tail still adds one element.
    out += c.character;
    if (c.length == 0) break;  // a sequence cut short at the end
    i += c.length;
  }
  return out;
}

}  // namespace velorin::console
