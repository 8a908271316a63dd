#include "console/line_editor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/virtual_console.hpp"

namespace velorin::console {
namespace {

std::string padded(const std::string& text, int width = kColumns) {
  return text + std::string(static_cast<std::size_t>(width) - decodeUtf8(text).size(), ' ');
}

TEST(LineEditor, EditingKeys) {
  const struct {
    const char* name;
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
    EXPECT_EQ(console.rowText(5), padded(std::string(25, ' ') + c.text));
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 1);
  }
}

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
  EXPECT_EQ(console.readLine(), "Zürich  Łódź");
  EXPECT_EQ(console.rowText(9), padded(std::string(25, ' ') + "Zürich  Łódź"));
}

}  // namespace
}  // namespace velorin::console
