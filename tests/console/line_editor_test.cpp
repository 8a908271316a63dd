/*
 * Tests the answer line at two levels. Most cases queue a complete answer as keys on a
 * VirtualConsole, place the cursor, and then let readLine work through the queue, checking the
 * returned text, the screen row and the cursor. One case drives a LineEditor directly on a
 * ScreenModel, so that the state after every single key can be seen. In both, the cursor must be
 * placed first, because the line starts in the column where it stands.
 */
#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/virtual_console.hpp"
#include "support/utf8_columns.hpp"

namespace velorin::console {
namespace {

// Pads by screen columns, not bytes: "é" is two bytes in UTF-8 but one column, so size() would
// leave the row a blank short. The text must not be wider than width, as the subtraction is
// unsigned and would wrap to a huge count.
std::string padded(const std::string& text, int width = kColumns) {
  return text + std::string(static_cast<std::size_t>(width) - support::columnsOf(text), ' ');
}

TEST(LineEditor, EditingKeys) {
  const struct {
    const char* name;
    // Without Enter, which the loop adds to every case.
    std::vector<Key> keys;
    std::string text;
  } kCases[] = {
      {"plain", {keys::character('a'), keys::character('b')}, "ab"},
      {"backspace", {keys::character('a'), keys::character('b'), keys::kBackspace}, "a"},
      {"insert after left",
       {keys::character('a'), keys::character('c'), keys::kLeft, keys::character('b')},
       "abc"},
      {"home and delete",
       {keys::character('x'), keys::character('y'), keys::kHome, keys::kDelete},
       "y"},
      {"ctrl-u clears", {keys::character('x'), keys::kClearLine, keys::character('z')}, "z"},
      {"end after home",
       {keys::character('a'), keys::kHome, keys::kEnd, keys::character('b')},
       "ab"},
      {"function keys and escape ignored",
       {keys::function(1), keys::kEscape, keys::kTab, keys::character('q')},
       "q"},
      {"backspace at start", {keys::kBackspace, keys::character('k')}, "k"},
      {"blanks kept", {keys::character(' '), keys::character('y')}, " y"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    VirtualConsole console;
    for (const Key& k : c.keys) console.type(k);
    console.type(keys::kEnter);
    console.moveCursor(5, 26);
    EXPECT_EQ(console.readLine(), c.text);
    // Columns count from 1, so an answer at column 26 has 25 blanks before it. Comparing the whole
    // row also shows that deleted characters are gone from the screen.
    EXPECT_EQ(console.rowText(5), padded(std::string(25, ' ') + c.text));
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 1);
  }
}

// After every key the row shows the line, the cursor stands at the editing
// position, and the row counts as changed whenever the line shows anything.
TEST(LineEditor, EveryKeyLeavesTheRowAndTheCursorAsTheLineIs) {
  // The steps share one editor, so each starts from the line the step before left: from "abc" at
  // 3, two Lefts give 1, Delete takes the "b", and "x" goes in at 1, giving "axc" at 2.
  const struct {
    Key key;
    std::string shown;
    int position;
    // True for Ctrl-U although the line ends up empty, since the old text has to be wiped from the
    // row.
    bool changed;
  } kSteps[] = {
      {keys::kLeft, "", 0, false},
      {keys::character('a'), "a", 1, true},
      {keys::character('b'), "ab", 2, true},
      {keys::character('c'), "abc", 3, true},
      {keys::kLeft, "abc", 2, true},
      {keys::kLeft, "abc", 1, true},
      {keys::kDelete, "ac", 1, true},
      {keys::character('x'), "axc", 2, true},
      {keys::kHome, "axc", 0, true},
      {keys::kBackspace, "axc", 0, true},
      {keys::character(U'\u00E9'), "\u00E9axc", 1, true},
      {keys::kEnd, "\u00E9axc", 4, true},
      {keys::kBackspace, "\u00E9ax", 3, true},
      {keys::kClearLine, "", 0, true},
      {keys::kRight, "", 0, false},
  };
  ScreenModel screen;
  screen.moveCursor(7, 31);
  (void)screen.takeDirtyRows();
  LineEditor editor(screen);
  for (const auto& step : kSteps) {
    SCOPED_TRACE(step.shown + " at " + std::to_string(step.position));
    EXPECT_FALSE(editor.handle(step.key));
    EXPECT_EQ(screen.rowText(7), padded(std::string(30, ' ') + step.shown));
    // Position counts characters, not bytes: after "é" is typed at the start it is 1, so column
    // 32.
    EXPECT_EQ(screen.cursorColumn(), 31 + step.position);
    // Row 7 is bit 6, as the bits count from 0. Taking the set also empties it, so each step sees
    // its own change only.
    EXPECT_EQ(screen.takeDirtyRows().test(6), step.changed);
  }
}

// Tests the cut only while kMaxAnswerLength is below 60; with a higher limit the expected text
// would be longer than what is typed.
TEST(LineEditor, StopsAtTheLongestAnswer) {
  VirtualConsole console;
  console.typeLine(std::string(60, 'x'));
  console.moveCursor(4, 26);
  EXPECT_EQ(console.readLine(), std::string(kMaxAnswerLength, 'x'));
}

TEST(LineEditor, TakesNonAsciiLettersAndRefusesWideOnes) {
  VirtualConsole console;
  console.typeLine("Zürich 東 Łódź");
  console.moveCursor(9, 26);
  // Only the wide character drops out; the blanks on both sides of it stay, hence two in a row.
  EXPECT_EQ(console.readLine(), "Zürich  Łódź");
  EXPECT_EQ(console.rowText(9), padded(std::string(25, ' ') + "Zürich  Łódź"));
}

// Only characters a terminal shows in exactly one column are typed, so the
// answer never takes more or fewer columns than it has characters.
TEST(LineEditor, TakesOnlyCharactersOneColumnWide) {
  const struct {
    const char* name;
    char32_t c;
    bool typed;
  } kCases[] = {
      {"e acute", U'\u00E9', true},
      {"L stroke", U'\u0141', true},
      {"sharp s", U'\u00DF', true},
      {"Omega", U'\u03A9', true},
      {"Cyrillic Ya", U'\u042F', true},
      {"euro sign", U'\u20AC', true},
      {"Aries", U'\u2648', false},
      {"Pisces", U'\u2653', false},
      {"star emoji", U'\u2B50', false},
      {"check mark emoji", U'\u2705', false},
      {"high voltage emoji", U'\u26A1', false},
      {"grinning face", U'\U0001F600', false},
      {"first Tangut ideograph", U'\U00017000', false},
      {"last Tangut ideograph", U'\U000187F7', false},
      {"CJK ideograph", U'\u4E00', false},
      {"Hangul syllable", U'\uAC00', false},
      {"fullwidth exclamation mark", U'\uFF01', false},
      {"ideographic space", U'\u3000', false},
      {"Thai tone mark", U'\u0E48', false},
      {"Devanagari vowel sign", U'\u0941', false},
      {"Hebrew shin dot", U'\u05C1', false},
      {"Hangul filler", U'\u1160', false},
      {"combining grave accent", U'\u0300', false},
      {"zero width space", U'\u200B', false},
      {"soft hyphen", U'\u00AD', false},
      {"unassigned", U'\u0378', false},
      {"noncharacter", U'\uFDD0', false},
      {"private use", U'\uE000', false},
      {"C1 control", U'\u0085', false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The predicate is checked by itself and then through the editor, so the two cannot drift
    // apart unnoticed.
    EXPECT_EQ(isTypeable(c.c), c.typed);
    VirtualConsole console;
    console.type(keys::character('a'));
    console.type(keys::character(c.c));
    // A letter after the tested character shows that a refused one neither ends the line nor
    // leaves a gap: the answer is "ab".
    console.type(keys::character('b'));
    console.type(keys::kEnter);
    console.moveCursor(9, 26);
    const std::string expected = c.typed ? "a" + keys::character(c.c).text + "b" : "ab";
    EXPECT_EQ(console.readLine(), expected);
    EXPECT_EQ(console.rowText(9), padded(std::string(25, ' ') + expected));
    EXPECT_EQ(console.cursorRow(), 10);
  }
}

}  // namespace
}  // namespace velorin::console
