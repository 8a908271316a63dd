/*
 * Checks the 80x25 character screen: where text lands, how the cursor wraps and scrolls, what a
 * clear leaves, and which rows are marked as changed. Rows and columns count from 1. The tests
 * drive a ScreenModel through write, put, newLine and clear and read it back mostly as whole rows,
 * so a stray character elsewhere in a compared row shows up too. The last test compares ways of
 * writing the same text, each on a screen prepared alike.
 */
#include "console/screen_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velorin::console {
namespace {

std::string blankRow() { return std::string(kColumns, ' '); }

TEST(ScreenModel, WritesAtTheCursorAndEndsLines) {
  ScreenModel screen;
  screen.moveCursor(3, 5);
  screen.write("abc");
  EXPECT_EQ(screen.cursorRow(), 3);
  EXPECT_EQ(screen.cursorColumn(), 8);
  screen.newLine();
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.rowText(3), "    abc" + std::string(kColumns - 7, ' '));
}

TEST(ScreenModel, LineEndOnTheBottomRowScrolls) {
  ScreenModel screen;
  for (int i = 1; i <= kRows; ++i) {
    screen.write("line " + std::to_string(i));
    screen.newLine();
  }
  EXPECT_EQ(screen.rowText(1), "line 2" + std::string(kColumns - 6, ' '));
  EXPECT_EQ(screen.rowText(24), "line 25" + std::string(kColumns - 7, ' '));
  EXPECT_EQ(screen.rowText(25), blankRow());
  EXPECT_EQ(screen.cursorRow(), 25);
}

// Scrolling many times over, clearing in between: every row shows what was
// last written to it, and a cleared screen is blank however it scrolled.
TEST(ScreenModel, ScrollsAndClearsKeepEveryRowInPlace) {
  // The number of scrolls is the number of line ends less 24: none for 24, one for 25, 25 for 49,
  // 26 for 50 and 53 for 77. That reaches one full turn of the 25 rows, one scroll past it, and
  // more than two turns.
  for (const int lines : {24, 25, 26, 49, 50, 77}) {
    SCOPED_TRACE(lines);
    ScreenModel screen;
    for (int i = 1; i <= lines; ++i) {
      screen.write("line " + std::to_string(i));
      screen.newLine();
    }
    // from 25 line ends on, row r shows line r + n - 24 and the last row is blank
    const int shift = lines >= kRows ? lines - kRows + 1 : 0;
    std::string expected;
    for (int row = 1; row <= kRows; ++row) {
      const int line = row + shift;
      std::string text = line <= lines ? "line " + std::to_string(line) : "";
      text.resize(kColumns, ' ');
      expected += text + "\n";
    }
    EXPECT_EQ(screen.toString(), expected);
    EXPECT_EQ(screen.at(kRows, 1), U' ');

    screen.clear();
    EXPECT_EQ(screen.toString(), [] {
      std::string all;
      for (int i = 0; i < kRows; ++i) all += std::string(kColumns, ' ') + "\n";
      return all;
    }());
    // One more scroll on the cleared screen: the line end moves "bottom" up to row 24, and "next"
    // goes into the blank row 25.
    screen.moveCursor(kRows, 1);
    screen.write("bottom");
    screen.newLine();
    screen.write("next");
    EXPECT_EQ(screen.rowText(kRows - 1), "bottom" + std::string(kColumns - 6, ' '));
    EXPECT_EQ(screen.rowText(kRows), "next" + std::string(kColumns - 4, ' '));
    EXPECT_EQ(screen.rowText(1), blankRow());
  }
}

// A row blanked by a clear or a scroll keeps its old cells in store: text
// written further along the row, after a gap, must show blanks in the gap.
TEST(ScreenModel, TextAfterAGapInABlankedRowShowsBlanksBefore) {
  const std::string full(kColumns, '#');
  // Nine blanks, x and ═ fill 11 columns, though ═ takes three bytes, so the remaining blanks are
  // counted in columns.
  const std::string expected = std::string(9, ' ') + "x\u2550" + std::string(kColumns - 11, ' ');
  const struct {
    const char* what;
    bool scroll;
  } kCases[] = {{"cleared", false}, {"scrolled in", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScreenModel screen;
    for (int row = 1; row <= kRows; ++row) {
      screen.moveCursor(row, 1);
      // A full row leaves the wrap waiting at column 80, so filling the bottom row does not
      // scroll.
      screen.write(full);
    }
    int row = 1;
    if (c.scroll) {
      screen.moveCursor(kRows, 1);
      screen.newLine();  // the old top row comes back as the bottom row
      row = kRows;
    } else {
      screen.clear();
    }
    screen.moveCursor(row, 10);
    screen.put(U'x');
    screen.write("\u2550");
    EXPECT_EQ(screen.rowText(row), expected);
    EXPECT_EQ(screen.at(row, 9), U' ');
    EXPECT_EQ(screen.at(row, 80), U' ');
    screen.moveCursor(row, 3);
    screen.write("ab");
    // The first four places of expected are one-byte blanks, so cutting 4 bytes removes exactly
    // columns 1 to 4, which now hold two blanks and "ab".
    EXPECT_EQ(screen.rowText(row), "  ab" + expected.substr(4));
  }
}

TEST(ScreenModel, ClearHomesTheCursorAndKeepsItsVisibility) {
  ScreenModel screen;
  screen.write("x");
  // Hidden beforehand, so a clear that switched the cursor on again would show.
  screen.showCursor(false);
  screen.clear();
  EXPECT_EQ(screen.toString(), [] {
    std::string all;
    for (int i = 0; i < kRows; ++i) all += std::string(kColumns, ' ') + "\n";
    return all;
  }());
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_FALSE(screen.cursorVisible());
}

TEST(ScreenModel, NonAsciiTakesOneColumnEach) {
  ScreenModel screen;
  screen.write("Łódź ═");
  // Six characters in 11 bytes: a cursor moved by bytes would stand at 12.
  EXPECT_EQ(screen.cursorColumn(), 7);
  EXPECT_EQ(screen.rowText(1), "Łódź ═" + std::string(kColumns - 6, ' '));
}

// write decodes in place; it must leave the screen, the cursor and the dirty
// rows exactly as putting the characters of decodeUtf8 one by one does.
// n double horizontal lines.
std::string rule(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\u2550";
  return text;
}

TEST(ScreenModel, WriteAgreesWithPuttingTheDecodedCharacters) {
  // 84 characters in 86 bytes: Ł and ó stand at columns 76 and 77, d at column 80, and "efgh" goes
  // to the next row. A count of bytes would wrap too early.
  const std::string wide = std::string(75, 'a') + "\u0141\u00F3bcdefgh";
  // The start position matters as much as the text: 10 characters from column 71 end exactly at
  // column 80 and leave the wrap waiting, while 13 carry three over to the next row.
  const struct {
    const char* what;
    int row;
    int column;
    std::string text;
  } kCases[] = {
      {"ASCII within a row", 3, 5, "abc"},
      {"ASCII up to column 80 waits to wrap", 1, 71, "0123456789"},
      {"ASCII across the row end", 1, 71, "0123456789abc"},
      {"ASCII across the bottom row scrolls", 25, 75, "0123456789"},
      {"more than one row", 2, 1, std::string(200, 'x')},
      {"several rows from the bottom", 25, 1, std::string(170, 'y')},
      {"two-byte characters across the row end", 1, 1, wide},
      {"control characters stay as they are", 4, 1, std::string("a\tb\x01\x7F", 5)},
      {"stray continuation bytes", 5, 1, "a\x80\xBF b"},
      {"a sequence cut short at the end", 6, 1, "ab\xE2\x95"},
      {"a sequence cut short drops the rest", 6, 1, "ab\xF0\x9F\x98"},
      {"a broken sequence in the middle", 7, 1, "a\xE2\x95z b"},
      {"three and four bytes", 8, 78, "\xE2\x95\x90\xF0\x9F\x98\x80xyz"},
      {"bytes that start no character, one by one", 9, 1, "\xF8\x80\x80q\xFF\xC0\x80r"},
      {"overlong forms and surrogates", 9, 1, "\xE0\x80\x80\xED\xA0\x80\xF4\x90\x80\x80z"},
      {"an empty text", 10, 80, ""},
      {"ASCII of sixteen bytes and more before a two-byte character", 10, 1,
       std::string(20, 'a') + "\u00E9b" + std::string(33, 'c') + "\u00E9" + std::string(17, 'd')},
      {"ASCII of eight to fifteen bytes", 16, 3, "abcdefghijk"},
      {"ASCII of eight bytes", 16, 3, "abcdefgh"},
      {"ASCII of sixteen bytes", 17, 3, "0123456789abcdef"},
      {"ASCII of seventeen bytes up to column 80", 18, 64, "0123456789abcdefg"},
      {"a two-byte character in the last sixteen bytes", 10, 1,
       std::string(18, 'e') + "\u00E9" + std::string(12, 'f')},
      {"a run of one three-byte character", 11, 9, rule(63)},
      {"a run across the row end and the bottom row", 25, 60, rule(90)},
      {"a run of two-byte characters", 12, 1, "x\u00E9\u00E9\u00E9\u00E9y"},
      {"a run of four-byte characters", 12, 77, "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
      {"a run ended by a sequence cut short", 13, 1, rule(3) + "\xE2\x95"},
      {"a run ended by a broken sequence", 13, 1, rule(3) + "\xE2\x95z"},
      {"a run ended by another character of the same lead", 14, 1, rule(4) + "\u2551\u2550"},
      {"a run of a broken sequence", 15, 1, "\xE2\x95z\xE2\x95z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ScreenModel written;
    ScreenModel put;
    // writeAscii takes printable ASCII without looking at it: the same screen
    ScreenModel ascii;
    // An empty text passes too, as all_of holds for an empty range, so writeAscii is also run with
    // nothing to write.
    const bool printableAscii =
        std::all_of(c.text.begin(), c.text.end(), [](char ch) { return ch >= ' ' && ch < '\x7F'; });
    // Each row gets its own text, so that a scroll or an overwritten cell can be seen. The changed
    // rows are then taken, which leaves just those of the text under test.
    for (ScreenModel* screen : {&written, &put, &ascii}) {
      for (int row = 1; row <= kRows; ++row) {
        screen->moveCursor(row, 1);
        screen->write("row " + std::to_string(row));
      }
      screen->moveCursor(c.row, c.column);
      (void)screen->takeDirtyRows();
    }
    written.write(c.text);
    // The reference: characters decoded beforehand and put one at a time, so write must treat
    // broken bytes as decodeUtf8 does.
    for (char32_t ch : decodeUtf8(c.text)) put.put(ch);
    if (printableAscii) ascii.writeAscii(c.text);
    EXPECT_EQ(written.toString(), put.toString());
    EXPECT_EQ(written.cursorRow(), put.cursorRow());
    EXPECT_EQ(written.cursorColumn(), put.cursorColumn());
    // Kept because taking the rows empties the set, and the writeAscii screen is compared with it
    // below.
    const auto writtenDirty = written.takeDirtyRows();
    EXPECT_EQ(writtenDirty, put.takeDirtyRows());
    if (printableAscii) {
      EXPECT_EQ(ascii.toString(), written.toString());
      EXPECT_EQ(ascii.cursorRow(), written.cursorRow());
      EXPECT_EQ(ascii.cursorColumn(), written.cursorColumn());
      EXPECT_EQ(ascii.takeDirtyRows(), writtenDirty);
    }
    // the wrap that waits at column 80 waits in both
    written.write("!");
    put.put(U'!');
    EXPECT_EQ(written.toString(), put.toString());
    if (printableAscii) {
      ascii.writeAscii("!");
      EXPECT_EQ(ascii.toString(), written.toString());
    }
  }
}

}  // namespace
}  // namespace velorin::console
