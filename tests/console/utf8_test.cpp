/*
 * Checks UTF-8 decoding, lead-byte classification and encoding against tables of cases, and traces
 * the case so that a failure names it. The decoder gets well-formed, malformed and cut-off bytes,
 * the classifier the edges of each lead range, and the encoder the first and last character of
 * each length. The tests share no state.
 */
#include "console/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velorin::console {
namespace {

// Malformed input costs one byte: E0 80 80 gives U+FFFD with length 1, so a caller can go on at
// the next byte. Length 0 is kept for input that ends too early, as F0 9F 98, where the lead asks
// for four bytes and three are there.
TEST(DecodeCharacter, OneRuleForEveryByteSequence) {
  const struct {
    const char* what;
    std::string_view bytes;
    char32_t character;
    std::size_t length;
    // Tells a real U+FFFD in the input (EF BF BD, length 3) from the one that stands for bad
    // bytes.
    bool valid;
  } kCases[] = {
      {"ASCII", "a", U'a', 1, true},
      {"two bytes", "\xC5\x81", U'\u0141', 2, true},
      {"three bytes", "\xE2\x95\x90", U'\u2550', 3, true},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"the largest character", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
      {"U+FFFD itself", "\xEF\xBF\xBD", U'\uFFFD', 3, true},
      {"a stray continuation byte", "\x80z", U'\uFFFD', 1, false},
      {"overlong lead C0", "\xC0\x80", U'\uFFFD', 1, false},
      {"overlong lead C1", "\xC1\xBF", U'\uFFFD', 1, false},
      {"overlong three bytes", "\xE0\x80\x80", U'\uFFFD', 1, false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", U'\uFFFD', 1, false},
      {"a surrogate", "\xED\xA0\x80", U'\uFFFD', 1, false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U'\uFFFD', 1, false},
      {"lead F5", "\xF5\x80\x80\x80", U'\uFFFD', 1, false},
      {"lead FF", "\xFF", U'\uFFFD', 1, false},
      {"a lead without its continuation", "\xE2z\x90", U'\uFFFD', 1, false},
      {"cut short by the end", "\xF0\x9F\x98", U'\uFFFD', 0, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Utf8Character decoded = decodeCharacter(c.bytes, 0);
    EXPECT_EQ(decoded.character, c.character);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.valid, c.valid);
  }
}

TEST(SequenceLength, LeadBytesAtTheBoundaries) {
  const struct {
    unsigned char lead;
    // 0 marks a byte that cannot start a character: continuation bytes, C0, C1 and F5 upwards.
    std::size_t length;
  } kCases[] = {{0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 0}, {0xC1, 0}, {0xC2, 2},
                {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 0}, {0xFF, 0}};
  for (const auto& c : kCases) {
    // Cast so that the trace shows a number, not a raw and perhaps unprintable character.
    SCOPED_TRACE(static_cast<int>(c.lead));
    EXPECT_EQ(sequenceLength(c.lead), c.length);
  }
}

// Each character in its shortest form, after what the text holds already.
TEST(AppendUtf8, ShortestFormAtTheBoundariesOfEachLength) {
  const struct {
    char32_t character;
    // The NUL case gives its length explicitly, since a view made from a plain literal would end
    // before the NUL and be empty.
    std::string_view bytes;
  } kCases[] = {
      {U'\0', std::string_view("\0", 1)},
      {U'\x7F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<unsigned long>(c.character));
    std::string text = "x";
    appendUtf8(text, c.character);
    EXPECT_EQ(text, "x" + std::string(c.bytes));
  }
}

}  // namespace
}  // namespace velorin::console
