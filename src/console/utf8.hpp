#pragma once

#include <cstddef>
#include <string_view>

// The one UTF-8 rule of the program, for keys, the screen, the report lines and
// the answers: a character is a byte below 80, or a lead byte C2 to DF, E0 to
// EF or F0 to F4 with one, two or three continuation bytes 80 to BF, in its
// shortest form, no surrogate (D800 to DFFF) and at most U+10FFFF. Bytes 80 to
// BF alone, the overlong leads C0 and C1 and F5 to FF start no character.
namespace velorin::console {

[[nodiscard]] constexpr bool isContinuation(unsigned char byte) noexcept {
  return (byte & 0xC0U) == 0x80U;
}

// Bytes of the character this byte starts; 0 for a byte that starts none.
[[nodiscard]] constexpr std::size_t sequenceLength(unsigned char lead) noexcept {
  if (lead < 0x80U) return 1;
  if (lead >= 0xC2U && lead <= 0xDFU) return 2;
  if (lead >= 0xE0U && lead <= 0xEFU) return 3;
  if (lead >= 0xF0U && lead <= 0xF4U) return 4;
  return 0;
}

struct Utf8Character {
  char32_t character = U'\uFFFD';
  std::size_t length = 1;  // bytes taken; 0: cut short by the end of the text
  bool valid = false;      // false: U+FFFD stands for bytes that are no character
};

// The character at byte `at` (at < text.size()). Bytes that start no
// character, and a lead whose continuation bytes are missing or make no
// character, give U+FFFD for the one byte; a sequence cut short by the end of
// the text gives U+FFFD of length 0.
[[nodiscard]] constexpr Utf8Character decodeCharacter(std::string_view text,
                                                      std::size_t at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = sequenceLength(lead);
  if (length == 1) return {lead, 1, true};
  if (length == 0) return {};
  if (at + length > text.size()) {
    bool cut = true;
    for (std::size_t k = at + 1; k < text.size(); ++k) {
      cut = cut && isContinuation(static_cast<unsigned char>(text[k]));
    }
    if (cut) return {U'\uFFFD', 0, false};
    return {};
  }
  char32_t c = lead & (0x7FU >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if (!isContinuation(next)) return {};
    c = (c << 6) | (next & 0x3FU);
  }
  const char32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < shortest || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {};
  return {c, length, true};
}

}  // namespace velorin::console
