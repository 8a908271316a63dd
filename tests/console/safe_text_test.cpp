/*
 * Checks which characters count as terminal controls and how a text from outside is made fit to
 * show in a message. The first test fixes the rule for whole characters and for single bytes. The
 * second runs withControlsReplaced over UTF-8 text, where controls and broken bytes are replaced
 * and the result is cut at a byte limit.
 */
#include "console/safe_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velorin::console {
namespace {

// The boundaries of the rule: C0, DEL and C1 act on a terminal, the
// characters around them show.
TEST(ControlCharacter, C0DelAndC1) {
  const struct {
    char32_t c;
    bool control;
  } kCases[] = {{0x00, true},  {0x1B, true},  {0x1F, true},  {0x20, false},
                {0x7E, false}, {0x7F, true},  {0x80, true},  {0x9B, true},
                {0x9F, true},  {0xA0, false}, {0xFC, false}, {0x2028, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(isControlCharacter(c.c), c.control);
  }
  // As bytes of UTF-8 text, 0x80 to 0xFF are parts of longer characters.
  EXPECT_TRUE(isControlByte(0x1B));
  EXPECT_TRUE(isControlByte(0x7F));
  EXPECT_FALSE(isControlByte(0x9B));
  EXPECT_FALSE(isControlByte(0xC2));
}

TEST(ControlsReplaced, WhatAMessageShowsOfAnOutsideText) {
  const std::string longText(5000, 'x');
  // The two-byte ü takes bytes 160 and 161; the expected text ends after 159, so the cut does not
  // leave half a character.
  const std::string longUtf8 = std::string(159, 'x') + "\xc3\xbc" + "tail";
  const struct {
    const char* name;
    std::string text;
    std::string shown;
  } kCases[] = {
      {"plain", "lp -d office", "lp -d office"},
      {"UTF-8 stays",
       "Z\xc3\xbcrich \xc5\x81\xc3\xb3"
       "d\xc5\xba \xe2\x82\xac \xf0\x9f\x98\x80",
       "Z\xc3\xbcrich \xc5\x81\xc3\xb3"
       "d\xc5\xba \xe2\x82\xac \xf0\x9f\x98\x80"},
      {"C0 and DEL", "\x1b[2J\tx\r\n\x7f", "?[2J?x???"},
      {"C1: CSI and NEL",
       "\xc2\x9b"
       "2J \xc2\x85",
       "?2J ?"},
      {"a byte that starts no character",
       "Z\xfcrich \x9b"
       "2J",
       "Z?rich ?2J"},
      {"an overlong form", "\xc0\xaf", "??"},
      {"a surrogate", "\xed\xa0\x80", "???"},
      {"cut short at the end", "ab\xe2\x82", "ab?"},
      {"at the length", std::string(kEchoBytes, 'x'), std::string(kEchoBytes, 'x')},
      {"over the length", longText, std::string(kEchoBytes, 'x') + "..."},
      {"cut before a character", longUtf8, std::string(159, 'x') + "..."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(withControlsReplaced(c.text, '?'), c.shown);
  }
  EXPECT_EQ(withControlsReplaced("a\tb\xc2\x9b", ' '), "a b ");
  // The limit counts the bytes kept and not the dots: 4 bytes plus "..." make 7.
  EXPECT_EQ(withControlsReplaced("abcdef", '?', 4), "abcd...");
}

}  // namespace
}  // namespace velorin::console
