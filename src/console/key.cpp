/*
 * Converts between code points and UTF-8: encodeUtf8 builds the one to four bytes that
 * keys::character wraps as a Key, and decodeUtf8 steps through a text with decodeCharacter.
 */
#include "console/key.hpp"

#include "console/utf8.hpp"

namespace velorin::console {

Key keys::character(char32_t c) { return Key{encodeUtf8(c)}; }

std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2550 becomes E2 95 90: its top 4 bits, then twice 6 bits.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character c = decodeCharacter(text, i);
    out += c.character;
    // Length 0 would leave i unmoved and the loop endless.
    if (c.length == 0) break;  // a sequence cut short at the end
    i += c.length;
  }
  return out;
}

}  // namespace velorin::console
