#pragma once

#include <array>
#include <cstddef>
#include <string>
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

// Per byte: the bytes of the character it starts (0 for a byte that starts
// none), and the range its second byte must lie in, which keeps out overlong
// forms, surrogates and values past U+10FFFF.
struct Utf8Lead {
  unsigned char length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
};
inline constexpr auto kUtf8Leads = [] {
  std::array<Utf8Lead, 256> leads{};
  for (std::size_t b = 0; b < 0x80; ++b) leads[b].length = 1;
  for (std::size_t b = 0xC2; b <= 0xDF; ++b) leads[b].length = 2;
  for (std::size_t b = 0xE0; b <= 0xEF; ++b) leads[b].length = 3;
  for (std::size_t b = 0xF0; b <= 0xF4; ++b) leads[b].length = 4;
  leads[0xE0].secondLow = 0xA0;
  leads[0xED].secondHigh = 0x9F;
  leads[0xF0].secondLow = 0x90;
  leads[0xF4].secondHigh = 0x8F;
  return leads;
}();

[[nodiscard]] constexpr std::size_t sequenceLength(unsigned char lead) noexcept {
  return kUtf8Leads[lead].length;
}

struct Utf8Character {
  char32_t character = U'\uFFFD';
  bool valid = false;      // false: U+FFFD stands for bytes that are no character
  std::size_t length = 1;  // bytes taken; 0: cut short by the end of the text
};

// The character at byte `at` (at < text.size()). Bytes that start no
// character, and a lead whose continuation bytes are missing or make no
// character, give U+FFFD for the one byte; a sequence cut short by the end of
// the text gives U+FFFD of length 0.
[[nodiscard]] constexpr Utf8Character decodeCharacter(std::string_view text,
                                                      std::size_t at) noexcept {
  const auto lead = static_cast<unsigned char>(text[at]);
  const Utf8Lead& rule = kUtf8Leads[lead];
  const std::size_t length = rule.length;
  if (length > 1 && at + length <= text.size()) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if (second < rule.secondLow || second > rule.secondHigh) return {};
    char32_t c = ((lead & (0x7FU >> length)) << 6) | (second & 0x3FU);
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if (!isContinuation(next)) return {};
      c = (c << 6) | (next & 0x3FU);
    }
    return {c, true, length};
  }
  if (length == 1) return {lead, true, 1};
  if (length == 0) return {};
  // The text ends inside the character: cut short when only continuation
  // bytes follow the lead.
  for (std::size_t k = at + 1; k < text.size(); ++k) {
    if (!isContinuation(static_cast<unsigned char>(text[k]))) return {};
  }
  return {U'\uFFFD', false, 0};
}

// Appends the UTF-8 bytes of a character (at most U+10FFFF) to out.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace velorin::console
