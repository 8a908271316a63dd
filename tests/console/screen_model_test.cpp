#include "console/screen_model.hpp"

#include <gtest/gtest.h>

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

TEST(ScreenModel, ClearHomesTheCursorAndKeepsItsVisibility) {
  ScreenModel screen;
  screen.write("x");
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
  EXPECT_EQ(screen.cursorColumn(), 7);
  EXPECT_EQ(screen.rowText(1), "Łódź ═" + std::string(kColumns - 6, ' '));
}

}  // namespace
}  // namespace velorin::console
