#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velorin::terminal {
namespace {

using namespace console;

// The keys of the codes, read as the terminal console reads them: the codes
// and then nothing more.
std::vector<Key> decodeAll(const std::vector<int>& codes) {
  KeyDecoder decoder;
  std::vector<Key> out;
  for (int code : codes) {
    if (std::optional<Key> key = decoder.feed(code)) out.push_back(*key);
  }
  if (std::optional<Key> key = decoder.feed(KeyDecoder::kNothingMore)) out.push_back(*key);
  return out;
}

// The bytes of a text as codes.
std::vector<int> bytes(std::string_view text) {
  std::vector<int> out;
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

Key text(const char* utf8) { return Key{utf8}; }

TEST(KeyDecoder, Bytes) {
  const struct {
    const char* name;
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

// Sequences the terminal library passes on byte by byte because its entry
// for the terminal does not list them.
TEST(KeyDecoder, EscapeSequences) {
  const Key other = kOtherKey;
  const struct {
    const char* name;
    std::string_view sent;
    std::vector<Key> keys;
  } kCases[] = {
      {"Escape alone", "\x1b", {keys::kEscape}},
      {"Alt-x is not an x", "\x1bx", {other}},
      {"Alt-x, then x", "\x1bxx", {other, text("x")}},
      {"Alt-n is not an n", "\x1bn", {other}},
      {"Alt with a character", "\x1b\xc3\xbc", {other}},
      {"Alt-Enter", "\x1b\r", {other}},
      {"Alt-Backspace", "\x1b\x7f", {other}},
      {"Alt-[ alone", "\x1b[", {other}},
      {"Alt-O alone", "\x1bO", {other}},
      {"Escape twice", "\x1b\x1b", {other}},
      {"cursor keys",
       "\x1b[A\x1b[B\x1b[C\x1b[D",
       {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"application cursor keys",
       "\x1bOA\x1bOB\x1bOC\x1bOD",
       {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"Home and End",
       "\x1b[H\x1b[F\x1bOH\x1bOF",
       {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {"Home and End of rxvt and others",
       "\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {keys::kHome, keys::kEnd, keys::kHome, keys::kEnd}},
      {"editing keys",
       "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
       {keys::kInsert, keys::kDelete, keys::kPageUp, keys::kPageDown}},
      {"F1 to F4",
       "\x1bOP\x1bOQ\x1bOR\x1bOS",
       {keys::function(1), keys::function(2), keys::function(3), keys::function(4)}},
      {"F1, F5, F6, F10, F11, F12",
       "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
       {keys::function(1), keys::function(5), keys::function(6), keys::function(10),
        keys::function(11), keys::function(12)}},
      {"F1 and F5 of the Linux console", "\x1b[[A\x1b[[E", {keys::function(1), keys::function(5)}},
      {"Ctrl-Right", "\x1b[1;5C", {other}},
      {"Shift-Up, Alt-Left", "\x1b[1;2A\x1b[1;3D", {other, other}},
      {"Alt-Up of rxvt", "\x1b\x1b[A", {other}},
      {"Ctrl-Delete", "\x1b[3;5~", {other}},
      {"Shift-F1", "\x1b[1;2P", {other}},
      {"Shift-Tab", "\x1b[Z", {other}},
      {"a key unknown to everyone", "\x1b[99~", {other}},
      {"private parameters and intermediates", "\x1b[?1;2 q", {other}},
      {"modified keys of old terminals", "\x1bO5C", {other}},
      {"far too many parameters", "\x1b[11111111111111111111111111111111~", {other}},
      {"keypad Enter", "\x1bOM", {keys::kEnter}},
      {"keypad digits", "\x1bOp\x1bOq\x1bOy", {text("0"), text("1"), text("9")}},
      {"keypad signs",
       "\x1bOn\x1bOk\x1bOm\x1bOj\x1bOo\x1bOl",
       {text("."), text("+"), text("-"), text("*"), text("/"), text(",")}},
      {"focus reports are no keys", "\x1b[I\x1b[O", {}},
      {"a mouse report is no key", "\x1b[M !!", {}},
      {"mouse report bytes that look like keys", "\x1b[M#ABn", {text("n")}},
      {"extended mouse reports", "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[32;10;5M", {}},
      {"pasted text is typed",
       "\x1b[200~1.1.2000\x1b[201~",
       {text("1"), text("."), text("1"), text("."), text("2"), text("0"), text("0"), text("0")}},
      {"a sequence cut short by Enter", "\x1b[1;\r", {keys::kEnter}},
      {"a sequence cut short by a new one", "\x1b[1\x1b[A", {keys::kUp}},
      {"a sequence cut short by Backspace", "\x1bO\x7f", {keys::kBackspace}},
      {"letters after sequences",
       "\x1b[Ay\x1bOMn",
       {keys::kUp, text("y"), keys::kEnter, text("n")}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(bytes(c.sent)), c.keys);
  }
}

// Whether an Escape stands alone is only known once nothing more follows.
TEST(KeyDecoder, EscapeCountsOnceNothingMoreFollows) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed(0x1B), std::nullopt);
  EXPECT_EQ(decoder.feed(KeyDecoder::kNothingMore), keys::kEscape);
  EXPECT_EQ(decoder.feed(KeyDecoder::kNothingMore), std::nullopt);
  EXPECT_EQ(decoder.feed('x'), text("x"));
  // A character split between two reads still comes whole.
  EXPECT_EQ(decoder.feed(0xC3), std::nullopt);
  EXPECT_EQ(decoder.feed(KeyDecoder::kNothingMore), std::nullopt);
  EXPECT_EQ(decoder.feed(0xBC), text("ü"));
}

// The library recognises the start of some sequences itself and hands on
// the rest as bytes.
TEST(KeyDecoder, KeyCodesAmidSequences) {
  const struct {
    const char* name;
    std::vector<int> codes;
    std::vector<Key> keys;
  } kCases[] = {
      {"Alt with a cursor key", {0x1B, keycodes::kUp}, {kOtherKey}},
      {"a key code cuts a sequence short", {0x1B, '[', '1', keycodes::kLeft}, {keys::kLeft}},
      {"a resize leaves an Escape alone", {0x1B, keycodes::kResize}, {keys::kEscape}},
      {"the rest of a mouse report in bytes", {keycodes::kMouse, ' ', '!', '!', 'a'}, {text("a")}},
      {"the rest of an extended mouse report",
       {keycodes::kMouse, '0', ';', '1', '0', ';', '5', 'M', 'b'},
       {text("b")}},
      {"a mouse report split between reads",
       {keycodes::kMouse, '0', ';', KeyDecoder::kNothingMore, '1', ';', '5', 'm', 'c'},
       {text("c")}},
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
    EXPECT_EQ(decodeAll({c.code}), std::vector<Key>{c.key});
  }
}

TEST(KeyDecoder, ResizeAndMouseReportsAreNoKeys) {
  EXPECT_EQ(decodeAll({keycodes::kResize, keycodes::kMouse}), std::vector<Key>{});
}

// The closing prompt ends the program on "N" or "n" only: no key code may
// come out as either, and every one of them answers a pause.
TEST(KeyDecoder, NoKeyCodeReadsAsNo) {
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
}  // namespace velorin::terminal
