/*
 * Checks how the key decoder turns a stream of integer codes, which are bytes, key codes of the
 * terminal library or the mark for a pause in the input, into keys. Most tests are tables of codes
 * and expected keys run through decodeAll, which feeds the codes, then a pause, then a time-out if
 * a sequence is still open. Tests about when a key comes out call feed and timeOut by hand, since
 * decodeAll shows only the final list. The later tests cover the library's key codes, the map
 * built from terminal descriptions for keypads, and the rule that no key code reads as the letter
 * that ends the program.
 */
#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velorin::terminal {
namespace {

using namespace console;

// The keys of the codes, read as the terminal console reads them: the codes,
// then nothing more, and then no more for a sequence begun.
std::vector<Key> decodeAll(KeyDecoder& decoder, const std::vector<int>& codes) {
  // Keys are gathered in the order they come out, so the tables check order and number as well as
  // the keys themselves.
  std::vector<Key> out;
  for (int code : codes) {
    // One code gives one key at most; no key means that the code was held as part of something
    // longer or was dropped.
    if (std::optional<Key> key = decoder.feed(code)) out.push_back(*key);
  }
  // The pause settles a lone Escape, which until then could be the start of a sequence.
  if (std::optional<Key> key = decoder.feed(KeyDecoder::kNothingMore)) out.push_back(*key);
  // A sequence such as ESC [ survives the pause and needs the time-out to end. The time-out may
  // give no key, as for a terminal string that never ended.
  if (decoder.waitsForMore()) {
    if (std::optional<Key> key = decoder.timeOut()) out.push_back(*key);
  }
  // Run for every table row: whatever the input, nothing may stay open after the time-out and
  // swallow the next key.
  EXPECT_FALSE(decoder.waitsForMore());
  return out;
}

// Uses a new decoder each time, so no row inherits a half-read sequence, and one without a keypad
// map, so keypad corners read as Home, End and the pages.
std::vector<Key> decodeAll(const std::vector<int>& codes) {
  KeyDecoder decoder;
  return decodeAll(decoder, codes);
}

// The bytes of a text as codes.
std::vector<int> bytes(std::string_view text) {
  std::vector<int> out;
  // The cast keeps bytes above 0x7F positive: 0xC3 would become -61 where char is signed and would
  // no longer be the byte that was meant.
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

// Stops at the first zero byte, which is why the key for code 0 is built from a std::string of
// length one instead.
Key text(const char* utf8) { return Key{utf8}; }

// Malformed UTF-8 gives no key, but the byte that cuts a character short is still decoded: 0xC3
// then 'a' gives "a". The refused forms are those outside the encoding's range: C0 80 would be a
// second spelling of U+0000, ED A0 80 is the surrogate U+D800 and F4 90 80 80 is U+110000. After a
// key code has cut a character, its leftover byte 0xBC is a stray and is dropped too.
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
      {"Ctrl-L repaints", {0x0C}, {keys::kRepaint}},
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
    // All rows fail on the same line below, so the trace is what tells which row it was.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.codes), c.keys);
  }
}

// Sequences the terminal library passes on byte by byte because its entry
// for the terminal does not list them.
TEST(KeyDecoder, EscapeSequences) {
  // The expected key for a complete sequence that has no meaning here. It must not be the plain
  // key inside it: ESC x is not "x", and ESC [ 1 ; 5 C is not Right, because of its modifier 5.
  const Key other = kOtherKey;
  // Some rows turn on how many bytes a sequence takes. ESC [ M is followed by exactly three bytes
  // of report, so in "#ABn" only "n" is typed. In application mode the keypad digits run from 'p',
  // so ESC O y is 9. A sequence cut short by Enter, Backspace or a new Escape gives no key of its
  // own, only the key that cut it. The paste marks 200~ and 201~ vanish and the text between them
  // is typed.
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
      {"Alt-] alone", "\x1b]", {other}},
      {"Alt-P alone", "\x1bP", {other}},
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

// What the terminal sends of its own accord, or as a late reply to another
// program's question, types nothing and answers no pause.
TEST(KeyDecoder, TerminalStringsAreNoKeys) {
  // A string ends at BEL or at ESC and a backslash, and CAN or SUB cancels it without a key. ESC
  // followed by something else starts a new sequence, so ESC [ B inside a string is Down. Enter
  // and Ctrl-L also break out and count as keys, so a string that never ends cannot swallow them.
  // The title literal is written in two pieces because "\xb3d" would be read as one hexadecimal
  // escape; its last "n" is a typed letter, not a line end.
  const struct {
    const char* name;
    std::string_view sent;
    std::vector<Key> keys;
  } kCases[] = {
      {"colour reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", {}},
      {"colour reply ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", {}},
      {"DCS reply", "\x1bP1$r0m\x1b\\", {}},
      {"keys after a reply", "\x1b]11;rgb:0/0/0\x07y\x1b[A", {text("y"), keys::kUp}},
      {"a title with letters beyond ASCII",
       "\x1b]l\xc5\x81\xc3\xb3"
       "d\xc5\xba\x1b\\n",
       {text("n")}},
      {"cancelled by CAN", "\x1b]11;rgb\x18x", {text("x")}},
      {"cancelled by SUB", "\x1bP1$r\x1ax", {text("x")}},
      {"an Escape in a string begins a sequence", "\x1b]11;rgb\x1b[B", {keys::kDown}},
      {"a string never ended is dropped", "\x1b]11;rgb:00", {}},
      {"Enter after a string never ended", "\x1b]5\r", {keys::kEnter}},
      {"Ctrl-L after a string never ended", "\x1b]5\x0c", {keys::kRepaint}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(bytes(c.sent)), c.keys);
  }
}

// The bytes of a sequence arrive in reads apart: kNothingMore between them.
TEST(KeyDecoder, SplitSequencesWaitForTheirEnd) {
  // Stands for a read that found no more input; decodeAll adds one more after the last code.
  constexpr int kGap = KeyDecoder::kNothingMore;
  // ESC [ and ESC O stay open across a gap, so ESC [, gap, 'A' is still Up. A gap right after a
  // lone ESC decides for Escape, and the '[' and 'A' that follow are plain text. Inside a string
  // the same ESC keeps waiting, since it may be the first half of the string's end.
  const struct {
    const char* name;
    std::vector<int> codes;
    std::vector<Key> keys;
  } kCases[] = {
      {"cursor key", {0x1B, '[', kGap, 'A'}, {keys::kUp}},
      {"keypad digit", {0x1B, 'O', kGap, 'p'}, {text("0")}},
      {"at every byte", {0x1B, '[', kGap, '1', kGap, '5', kGap, '~'}, {keys::function(5)}},
      {"Linux console F1", {0x1B, '[', kGap, '[', kGap, 'A'}, {keys::function(1)}},
      {"colour reply",
       {0x1B, ']', '1', '1', ';', kGap, 'r', 'g', 'b', kGap, 0x07, 'n'},
       {text("n")}},
      {"ST split", {0x1B, ']', '1', 0x1B, kGap, '\\', 'y'}, {text("y")}},
      {"a lone Escape does not wait",
       {0x1B, kGap, '[', 'A'},
       {keys::kEscape, text("["), text("A")}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.codes), c.keys);
  }
}

// A terminal sends a string in one piece; ESC ] or ESC P that a read ends
// with is Alt-] or Alt-P, and the keys typed after it are typed.
TEST(KeyDecoder, AltBracketAndAltPTypeWhatFollows) {
  constexpr int kGap = KeyDecoder::kNothingMore;
  // One byte makes the difference. ESC ] and a gap gives kOtherKey and closes, so 'b' is typed;
  // ESC ] 1 and a gap is a string already begun, so the rest up to BEL is swallowed and only "n"
  // comes out. Unlike ESC [, these two openers must not stay open at a gap, or the letters typed
  // next would vanish into a string.
  const struct {
    const char* name;
    std::vector<int> codes;
    std::vector<Key> keys;
  } kCases[] = {
      {"Alt-], then letters at pauses",
       {'A', 'd', 'a', 0x1B, ']', kGap, 'b', kGap, 'c', kGap, 'd', kGap, 'e'},
       {text("A"), text("d"), text("a"), kOtherKey, text("b"), text("c"), text("d"), text("e")}},
      {"Alt-P, then letters at pauses",
       {0x1B, 'P', kGap, 'b', kGap, 'c'},
       {kOtherKey, text("b"), text("c")}},
      {"Alt-], then Enter", {0x1B, ']', kGap, '\r'}, {kOtherKey, keys::kEnter}},
      {"Alt-] after Escape", {0x1B, 0x1B, ']', kGap, 'x'}, {kOtherKey, text("x")}},
      {"a reply split after its first byte",
       {0x1B, ']', '1', kGap, '1', ';', 'r', 'g', 'b', 0x07, 'n'},
       {text("n")}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.codes), c.keys);
  }
}

// A sequence begun stays open at a pause in the input, and ends only when
// the reader gives up on it.
TEST(KeyDecoder, TimeOutEndsWhatIsBegun) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed(0x1B), std::nullopt);
  EXPECT_EQ(decoder.feed('['), std::nullopt);
  // A pause alone must not end the sequence, as its remaining bytes may come with the next read.
  EXPECT_EQ(decoder.feed(KeyDecoder::kNothingMore), std::nullopt);
  EXPECT_TRUE(decoder.waitsForMore());
  // Giving up still yields a key, so the key press that began the sequence is not lost.
  EXPECT_EQ(decoder.timeOut(), kOtherKey);
  EXPECT_FALSE(decoder.waitsForMore());
  // Shows that the time-out cleared the state: with ESC [ still open, this 'A' would have come out
  // as Up.
  EXPECT_EQ(decoder.feed('A'), text("A"));
  // Calling it with nothing open is allowed and gives no key, also right after a letter.
  EXPECT_EQ(decoder.timeOut(), std::nullopt);  // nothing begun
  EXPECT_EQ(decoder.feed('x'), text("x"));
}

// Whether an Escape stands alone is only known once nothing more follows.
TEST(KeyDecoder, EscapeCountsOnceNothingMoreFollows) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.feed(0x1B), std::nullopt);
  // The Escape comes out at the first pause, without any time-out.
  EXPECT_EQ(decoder.feed(KeyDecoder::kNothingMore), keys::kEscape);
  // A second pause must not report the same Escape again.
  EXPECT_EQ(decoder.feed(KeyDecoder::kNothingMore), std::nullopt);
  EXPECT_EQ(decoder.feed('x'), text("x"));
  // A character split between two reads still comes whole.
  EXPECT_EQ(decoder.feed(0xC3), std::nullopt);
  // Unlike the Escape above, half a character is neither given out nor dropped at a pause.
  EXPECT_EQ(decoder.feed(KeyDecoder::kNothingMore), std::nullopt);
  EXPECT_EQ(decoder.feed(0xBC), text("ü"));
}

// The library recognises the start of some sequences itself and hands on
// the rest as bytes.
TEST(KeyDecoder, KeyCodesAmidSequences) {
  // After kMouse the library has already taken the start of the report, so the decoder must
  // swallow the rest without having seen it begin: three bytes in the short form, or everything up
  // to 'M' or 'm' in the extended one, even across a pause. An Escape before a cursor key joins it
  // into one kOtherKey, while an Escape before a resize, which is no key, remains an Escape.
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

// These are the meanings without a keypad map, so the corners are Home, End and the pages.
// Function keys count only from kF0 + 1 to kF0 + 12; kF0 itself and kF0 + 13 give kOtherKey. Codes
// that start with 0 are octal.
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
      {keycodes::kFind, keys::kHome},  // ESC [ 1 ~ in vt220 and rxvt descriptions
      {keycodes::kSelect, keys::kEnd},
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
    // Prints the code in decimal, so 0541 shows up as 353.
    SCOPED_TRACE(c.code);
    // Expects exactly one key for each code, so a code that gave none or two would fail as well.
    EXPECT_EQ(decodeAll({c.code}), std::vector<Key>{c.key});
  }
}

// Key strings of terminal descriptions as infocmp shows them, with the code
// the library reports for each string. Extensions get codes from 01000 on.
const std::vector<DescribedKey> kXterm = {
    {"khome", "\x1bOH", keycodes::kHome},
    {"kend", "\x1bOF", keycodes::kEnd},
    {"kcuu1", "\x1bOA", keycodes::kUp},
    {"kpp", "\x1b[5~", keycodes::kPageUp},
    {"ka1", "\x1bOw", keycodes::kKeypadUpperLeft},
    {"ka3", "\x1bOy", keycodes::kKeypadUpperRight},
    {"kb2", "\x1bOu", keycodes::kKeypadCentre},
    {"kc1", "\x1bOq", keycodes::kKeypadLowerLeft},
    {"kc3", "\x1bOs", keycodes::kKeypadLowerRight},
    {"kp5", "\x1bOE", 0542},
    {"kpADD", "\x1bOk", 01001},
    {"kpSUB", "\x1bOm", 01002},
    {"kpMUL", "\x1bOj", 01003},
    {"kpDIV", "\x1bOo", 01004},
    {"kpDOT", "\x1bOn", 01005},
    {"kpCMA", "\x1bOl", 01006},
    {"kpZRO", "\x1bOp", 01007},
    {"kc2", "\x1bOr", 01010},
    {"kb1", "\x1bOt", 01011},
    {"kf1", "\x1bOP", keycodes::kF0 + 1},
};
// The keypad's digits as function keys, and F1 as PF1.
const std::vector<DescribedKey> kVt100 = {
    {"kf1", "\x1bOP", keycodes::kF0 + 1},          {"kf5", "\x1bOt", keycodes::kF0 + 5},
    {"kf9", "\x1bOw", keycodes::kF0 + 9},          {"kf0", "\x1bOy", keycodes::kF0},
    {"kc1", "\x1bOp", keycodes::kKeypadLowerLeft},
};
// Two names can share one string and one code, as ka1 and kp1 do with ESC O q. Some strings mean
// something else in the plain sequences: ESC O Q is F2 there, but kpDIV makes it "/" here, and ESC
// O l is "," there but kpADD makes it "+".
const std::vector<DescribedKey> kPutty = {
    {"khome", "\x1b[1~", keycodes::kHome},
    {"kend", "\x1b[4~", keycodes::kEnd},
    {"ka1", "\x1bOq", keycodes::kKeypadUpperLeft},
    {"kp1", "\x1bOq", keycodes::kKeypadUpperLeft},
    {"kc1", "\x1bOp", keycodes::kKeypadLowerLeft},
    {"kpZRO", "\x1bOp", keycodes::kKeypadLowerLeft},
    {"kc3", "\x1bOn", keycodes::kKeypadLowerRight},
    {"kpDOT", "\x1bOn", keycodes::kKeypadLowerRight},
    {"kp7", "\x1bOw", 01010},
    {"kpADD", "\x1bOl", 01011},
    {"kpDIV", "\x1bOQ", 01012},
    {"kpMUL", "\x1bOR", 01013},
    {"kpSUB", "\x1bOS", 01014},
};
// Keypad corners that send the editing keys' own strings.
const std::vector<DescribedKey> kSt = {
    {"khome", "\x1b[1~", keycodes::kKeypadUpperLeft},
    {"kend", "\x1b[4~", keycodes::kEnd},
    {"kpp", "\x1b[5~", keycodes::kPageUp},
    {"knp", "\x1b[6~", keycodes::kPageDown},
    {"ka1", "\x1b[1~", keycodes::kKeypadUpperLeft},
    {"ka3", "\x1b[5~", keycodes::kPageUp},
    {"kb2", "\x1bOu", keycodes::kKeypadCentre},
    {"kc1", "\x1b[4~", keycodes::kEnd},
    {"kc3", "\x1b[6~", keycodes::kPageDown},
};
// None of these rows may give an entry. ESC [ G is not a keypad string, and ESC O w, which would
// be "7", has code 0 and so no code to map.
const std::vector<DescribedKey> kLinux = {
    {"khome", "\x1b[1~", keycodes::kHome},
    {"kb2", "\x1b[G", keycodes::kKeypadCentre},
    {"ka1", "\x1bOw", 0},  // a string the library reports no code for
};

TEST(KeyDecoder, KeypadKeysOfTerminalDescriptions) {
  using Keys = std::vector<std::pair<int, Key>>;
  // The lists are compared in order: names like kp5 and kpADD come first, then the others as the
  // description lists them, with one entry for each code. The character comes from the string: on
  // xterm ka1 sends ESC O w, seven letters after 'p', so its code types "7". On st the same name
  // sends ESC [ 1 ~, so it stays Home. On vt100 kf1 sends ESC O P, which is no keypad digit, and
  // is left out.
  const struct {
    const char* name;
    const std::vector<DescribedKey>& described;
    Keys keys;
  } kCases[] = {
      {"xterm",
       kXterm,
       {{0542, text("5")},
        {01001, text("+")},
        {01002, text("-")},
        {01003, text("*")},
        {01004, text("/")},
        {01005, text(".")},
        {01006, text(",")},
        {01007, text("0")},
        {keycodes::kKeypadUpperLeft, text("7")},
        {keycodes::kKeypadUpperRight, text("9")},
        {keycodes::kKeypadCentre, text("5")},
        {keycodes::kKeypadLowerLeft, text("1")},
        {keycodes::kKeypadLowerRight, text("3")},
        {01010, text("2")},
        {01011, text("4")}}},
      {"vt100: keypad digits named as function keys",
       kVt100,
       {{keycodes::kF0 + 5, text("4")},
        {keycodes::kF0 + 9, text("7")},
        {keycodes::kF0, text("9")},
        {keycodes::kKeypadLowerLeft, text("0")}}},
      {"putty: the keypad's names win over the corners' strings",
       kPutty,
       {{keycodes::kKeypadUpperLeft, text("1")},
        {keycodes::kKeypadLowerLeft, text("0")},
        {keycodes::kKeypadLowerRight, text(".")},
        {01010, text("7")},
        {01011, text("+")},
        {01012, text("/")},
        {01013, text("*")},
        {01014, text("-")}}},
      {"st: Home, End and the pages stay",
       kSt,
       {{keycodes::kKeypadUpperLeft, keys::kHome},
        {keycodes::kPageUp, keys::kPageUp},
        {keycodes::kKeypadCentre, text("5")},
        {keycodes::kEnd, keys::kEnd},
        {keycodes::kPageDown, keys::kPageDown}}},
      {"linux: no keypad string", kLinux, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keypadKeys(c.described), c.keys);
  }
}

// A time typed on xterm's keypad in application mode is that time, and the
// real Home and End keys stay Home and End.
TEST(KeyDecoder, KeypadCodesTypeTheirCharacters) {
  // The map is given at construction and is consulted for key codes; without it the first code
  // below would read as End.
  KeyDecoder decoder(keypadKeys(kXterm));
  // kHome, kEnd and kEnter are not in xterm's map, so they keep their usual meaning beside the
  // mapped corners.
  EXPECT_EQ(decodeAll(decoder, {keycodes::kKeypadLowerLeft, 01007, keycodes::kKeypadLowerRight,
                                01005, keycodes::kKeypadUpperLeft, keycodes::kKeypadCentre,
                                keycodes::kHome, keycodes::kEnd, keycodes::kEnter}),
            (std::vector<Key>{text("1"), text("0"), text("3"), text("."), text("7"), text("5"),
                              keys::kHome, keys::kEnd, keys::kEnter}));
}

TEST(KeyDecoder, DescribedKeyNamesCoverTheKeypad) {
  const std::vector<std::string>& names = describedKeyNames();
  // Checks only that these names are present; the list may hold more, in whatever order. kf6 and
  // kf10 are samples of the function keys, which matter because some descriptions name keypad
  // digits that way.
  for (const char* name : {"ka1",   "ka2",   "ka3",   "kb1",   "kb2",   "kb3",   "kc1",
                           "kc2",   "kc3",   "kp5",   "kpZRO", "kpADD", "kpSUB", "kpMUL",
                           "kpDIV", "kpDOT", "kpCMA", "kf6",   "kf10",  "khome", "kend"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
  }
}

TEST(KeyDecoder, ResizeAndMouseReportsAreNoKeys) {
  // kMouse comes last and no report follows it, so this also checks that ending an unfinished
  // mouse report by pause and time-out gives no key.
  EXPECT_EQ(decodeAll({keycodes::kResize, keycodes::kMouse}), std::vector<Key>{});
}

// The closing prompt ends the program on "N" or "n" only: no key code may
// come out as either, and every one of them answers a pause.
TEST(KeyDecoder, NoKeyCodeReadsAsNo) {
  // Runs to 01777, which is 1023, to take in the codes from 01000 on that terminal descriptions
  // add. The codes go straight to decodeKeyCode, so no keypad map takes part.
  for (int code = keycodes::kMin; code <= 01777; ++code) {
    SCOPED_TRACE(code);
    const std::optional<Key> key = decodeKeyCode(code);
    if (code == keycodes::kResize || code == keycodes::kMouse) {
      // These two are the only codes in the range allowed to give no key; each of the others must
      // give one.
      EXPECT_FALSE(key.has_value());
      continue;
    }
    // ASSERT rather than EXPECT, because the lines below dereference the key; the first code
    // without one ends the test.
    ASSERT_TRUE(key.has_value());
    EXPECT_NE(key->text, "N");
    EXPECT_NE(key->text, "n");
    // A key with empty text would not count as an answer, so kOtherKey too must carry some text.
    EXPECT_FALSE(key->text.empty());
  }
}

}  // namespace
}  // namespace velorin::terminal
