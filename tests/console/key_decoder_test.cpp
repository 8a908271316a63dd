/*
 * Checks how integer codes from the terminal become Key values. KeyDecoder takes them one at a
 * time through feed and returns a key once it is complete, holding the bytes of an unfinished
 * UTF-8 character between calls, so the order of codes matters. Key codes such as the arrows stand
 * for a whole key at once, and decodeKeyCode translates them without a decoder.
 */
#include "console/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velorin::console {
namespace {

// A new decoder for each call keeps unfinished bytes of one case out of the next. Codes that
// complete no key add nothing, so an empty result means that they were dropped or are still
// waiting.
std::vector<Key> decodeAll(const std::vector<int>& codes) {
  KeyDecoder decoder;
  std::vector<Key> out;
  for (int code : codes) {
    if (std::optional<Key> key = decoder.feed(code)) out.push_back(*key);
  }
  return out;
}

// Takes the text up to the first zero byte, so the key for code 0 has to be built from a
// std::string with a length.
Key text(const char* utf8) { return Key{utf8}; }

// Broken sequences vanish without a replacement key, and decoding resumes at the next usable code.
// In E2 82 C3 A4 the C3 cannot continue the character, so E2 82 is dropped and C3 A4 gives "ä". In
// C3, kLeft, BC the arrow discards C3, which leaves BC a stray byte. Well-formed lengths can still
// be refused: E0 80 AF would be an overlong "/", ED A0 80 is U+D800 and F4 90 80 80 is U+110000.
TEST(KeyDecoder, Bytes) {
  const struct {
    const char* name;
    // Integers, not bytes, because key codes and the -1 for no input arrive the same way.
    std::vector<int> codes;
    std::vector<Key> keys;
  } kCases[] = {
      {"letters in order", {'y', 'N', ' '}, {text("y"), text("N"), text(" ")}},
      {"carriage return is Enter", {'\r'}, {keys::kEnter}},
      {"line feed is Enter", {'\n'}, {keys::kEnter}},
      {"DEL is Backspace", {0x7F}, {keys::kBackspace}},
      {"Ctrl-H is Backspace", {0x08}, {keys::kBackspace}},
      {"Escape", {0x1B}, {keys::kEscape}},
      {"Tab", {'\t'}, {keys::kTab}},
      {"Ctrl-U", {0x15}, {keys::kClearLine}},
      {"other control keys pass as they are",
       {0x01, 0x00},
       {text("\x01"), Key{std::string(1, '\0')}}},
      {"two-byte character", {0xC3, 0xBC}, {text("ü")}},
      {"Łódź",
       {0xC5, 0x81, 0xC3, 0xB3, 'd', 0xC5, 0xBA},
       {text("Ł"), text("ó"), text("d"), text("ź")}},
      {"three-byte character", {0xE2, 0x82, 0xAC}, {text("€")}},
      {"four-byte character", {0xF0, 0x9F, 0x98, 0x80}, {text("😀")}},
      {"cut short by a letter", {0xC3, 'a'}, {text("a")}},
      {"cut short by a new character", {0xE2, 0x82, 0xC3, 0xA4}, {text("ä")}},
      {"stray continuation byte", {0x80, 'b'}, {text("b")}},
      {"overlong two bytes", {0xC0, 0x80, 0xC1, 0xBF}, {}},
      {"overlong three bytes", {0xE0, 0x80, 0xAF}, {}},
      {"surrogate", {0xED, 0xA0, 0x80}, {}},
      {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, {}},
      {"bytes UTF-8 never uses", {0xF5, 0xFF, 'c'}, {text("c")}},
      {"key code cuts a character short", {0xC3, keycodes::kLeft, 0xBC}, {keys::kLeft}},
      {"no input", {-1}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.codes), c.keys);
  }
}

TEST(KeyDecoder, KeypadCodes) {
  const struct {
    int code;
    Key key;
  } kCases[] = {
      {keycodes::kUp, keys::kUp},
      {keycodes::kDown, keys::kDown},
      {keycodes::kLeft, keys::kLeft},
      {keycodes::kRight, keys::kRight},
      {keycodes::kHome, keys::kHome},
      {keycodes::kEnd, keys::kEnd},
      {keycodes::kLowerLeft, keys::kEnd},
      {keycodes::kInsert, keys::kInsert},
      {keycodes::kDelete, keys::kDelete},
      {keycodes::kPageUp, keys::kPageUp},
      {keycodes::kPageDown, keys::kPageDown},
      {keycodes::kBackspace, keys::kBackspace},
      {keycodes::kEnter, keys::kEnter},
      {keycodes::kKeypadUpperLeft, keys::kHome},
      {keycodes::kKeypadUpperRight, keys::kPageUp},
      {keycodes::kKeypadLowerLeft, keys::kEnd},
      {keycodes::kKeypadLowerRight, keys::kPageDown},
      {keycodes::kKeypadCentre, kOtherKey},
      {keycodes::kF0 + 1, keys::function(1)},
      {keycodes::kF0 + 12, keys::function(12)},
      {keycodes::kF0 + 13, kOtherKey},  // Shift-F1 on many terminals
      {keycodes::kF0, kOtherKey},
      {0541, kOtherKey},   // back tab
      {01000, kOtherKey},  // a key the terminal description added, e.g. Ctrl-Left
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    // Exactly one key is expected even for unknown codes: kOtherKey is a real key, not the absence
    // of one.
    EXPECT_EQ(decodeAll({c.code}), std::vector<Key>{c.key});
  }
}

TEST(KeyDecoder, ResizeAndMouseReportsAreNoKeys) {
  // These two give no key at all, not even kOtherKey, so resizing the window cannot answer a
  // pause.
  EXPECT_EQ(decodeAll({keycodes::kResize, keycodes::kMouse}), std::vector<Key>{});
}

// The closing prompt ends the program on "N" or "n" only: no key code may
// come out as either, and every one of them answers a pause.
TEST(KeyDecoder, NoKeyCodeReadsAsNo) {
  // Goes through unnamed codes too. A code cut to its low byte could pass for a letter: 334 is 256
  // + 78, and 78 is "N".
  for (int code = keycodes::kMin; code <= 01777; ++code) {
    SCOPED_TRACE(code);
    const std::optional<Key> key = decodeKeyCode(code);
    if (code == keycodes::kResize || code == keycodes::kMouse) {
      EXPECT_FALSE(key.has_value());
      continue;
    }
    ASSERT_TRUE(key.has_value());
    EXPECT_NE(key->text, "N");
    EXPECT_NE(key->text, "n");
    EXPECT_FALSE(key->text.empty());
  }
}

}  // namespace
}  // namespace velorin::console
