/*
 * Checks the channel, which sends output to the screen and, in print mode, to the printer as well.
 * The first tests go through its operations in both modes, then through the order of the two
 * outputs and the pauses at a section's end. The later ones check fitToColumns, which makes a text
 * printable and cuts it to the columns, first by itself and then through the operations that take
 * a text. The channel also owns a shared line, which callers fill before the operations without a
 * text argument and which a title overwrites.
 */
#include "channel/channel.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/virtual_console.hpp"
#include "printer/printer.hpp"
#include "support/utf8_columns.hpp"

namespace velorin::channel {
namespace {

// The double rule is 63 columns wide and leaves the last 17 columns of its row blank. It goes to
// the screen only.
std::string rule() {
  std::string text;
  for (int i = 0; i < 63; ++i) text += console::kDoubleLine;
  return text;
}

// An 80-column screen row.
std::string row(std::string_view text) {
  // Blanks are counted by columns and not by bytes: "café" has five bytes in UTF-8 but four
  // columns and gets 76 blanks. The text must not be wider than 80 columns.
  std::string padded(text);
  padded.append(80 - support::columnsOf(text), ' ');
  return padded;
}

class ChannelTest : public ::testing::Test {
 protected:
  // The first rows of the screen.
  std::vector<std::string> rows(int count) const {
    std::vector<std::string> out;
    for (int r = 1; r <= count; ++r) out.push_back(screen_.rowText(r));
    return out;
  }

  // For tests that need one mode only. Those that compare modes or run through a table make their
  // own screen and printer.
  console::VirtualConsole screen_;
  printer::StringPrinter printer_;
};

// Every operation, in both modes: what the screen shows and what the
// printer receives.
TEST_F(ChannelTest, EachOperationReachesTheChannelsOfItsMode) {
  // The screen columns hold for both modes, since print mode adds the printer and takes nothing
  // from the screen. The printed text is expected in print mode only.
  const struct {
    const char* what;
    std::function<void(Channel&)> operation;
    std::vector<std::string> screenRows;  // rows 1 and 2 afterwards
    int cursorRow;                        // afterwards
    std::string printed;                  // in print mode
  } kCases[] = {
      {"emitLine",
       [](Channel& c) { c.emitLine("Sun and Moon"); },
       {row("Sun and Moon"), row("")},
       2,
       "Sun and Moon\r\n"},
      {"emitLine of the shared line",
       [](Channel& c) {
         // The operation without an argument sends whatever the shared line holds, so it has to be
         // filled first.
         c.line().assign("Pars");
         c.emitLine();
       },
       {row("Pars"), row("")},
       2,
       "Pars\r\n"},
      {"emitBlankLine", [](Channel& c) { c.emitBlankLine(); }, {row(""), row("")}, 2, "\r\n"},
      {"printerBlankLine", [](Channel& c) { c.printerBlankLine(); }, {row(""), row("")}, 1, "\r\n"},
      {"printerLineAndBlank",
       [](Channel& c) {
         c.line().assign("*****");
         c.printerLineAndBlank();
       },
       {row(""), row("")},
       1,
       "*****\r\n\r\n"},
      {"printerLine",
       [](Channel& c) { c.printerLine("Aspects (continued)"); },
       {row(""), row("")},
       1,
       "Aspects (continued)\r\n"},
      {"emitTitle",
       [](Channel& c) { c.emitTitle("Overview"); },
       {row("Overview"), row("")},
       2,
       "Overview\r\n--------\r\n\r\n"},
      {"emitDoubleRule", [](Channel& c) { c.emitDoubleRule(); }, {row(rule()), row("")}, 2, ""},
      {"screenLine",
       [](Channel& c) { c.screenLine("only here"); },
       {row("only here"), row("")},
       2,
       ""},
      {"screenText",
       [](Channel& c) { c.screenText("Another horoscope (y/n)? "); },
       {row("Another horoscope (y/n)? "), row("")},
       1,
       ""},
  };
  for (const auto& c : kCases) {
    for (const bool printMode : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (printMode ? " in print mode" : " in screen mode"));
      // A new screen and printer for each run, so that rows and bytes of the run before cannot
      // hide a missing output.
      console::VirtualConsole screen;
      printer::StringPrinter printer;
      Channel channel(screen, printer, printMode);
      c.operation(channel);
      EXPECT_EQ(screen.rowText(1), c.screenRows[0]);
      EXPECT_EQ(screen.rowText(2), c.screenRows[1]);
      // The cursor tells apart what the rows cannot: emitBlankLine moves to row 2 while
      // printerBlankLine stays on row 1, and both leave the screen blank. It also shows that
      // screenText does not end its row.
      EXPECT_EQ(screen.cursorRow(), c.cursorRow);
      EXPECT_EQ(printer.bytes(), printMode ? c.printed : "");
      // None of these operations may end the report.
      EXPECT_EQ(printer.reportCount(), 0);
    }
  }
}

TEST_F(ChannelTest, ScreenComesFirstThenThePrinter) {
  std::vector<std::string> order;
  // A printer that notes, with each line it gets, how far the screen has come by then.
  class OrderPrinter final : public printer::Printer {
   public:
    OrderPrinter(std::vector<std::string>& order, const console::VirtualConsole& screen)
        : order_(order), screen_(screen) {}
    void printLine(std::string_view text) override {
      // After a finished line the cursor stands one row below it, so cursor row 2 means that row 1
      // is written. A printer served first would note row 0.
      order_.push_back("printer " + std::string(text) + " after screen row " +
                       std::to_string(screen_.cursorRow() - 1));
    }
    void endReport() override {}

   private:
    std::vector<std::string>& order_;
    const console::VirtualConsole& screen_;
  } printer(order, screen_);
  Channel channel(screen_, printer, true);
  channel.emitLine("first");
  channel.emitBlankLine();
  EXPECT_EQ(order, (std::vector<std::string>{"printer first after screen row 1",
                                             "printer  after screen row 2"}));
}

// Screen mode pauses at the section end and never touches the printer.
TEST_F(ChannelTest, ScreenModeNeverTouchesThePrinter) {
  console::VirtualConsole screen;
  printer::StringPrinter printer;
  std::vector<std::string> seen;
  screen.onKeyWait([&](const console::VirtualConsole& s) { seen.push_back(s.toString()); });
  // The key is typed ahead for the one pause that endSection makes.
  screen.type(console::keys::kEnter);
  Channel channel(screen, printer, false);
  channel.emitTitle("Planets");
  channel.emitBlankLine();
  channel.line().assign("planet        longitude");
  // The printer-only operations are called on purpose: in screen mode they must do nothing at all.
  channel.printerLineAndBlank();
  channel.emitLine("Sun       ");
  channel.printerBlankLine();
  channel.emitDoubleRule();
  channel.endSection();
  seen.push_back(screen.toString());
  EXPECT_EQ(printer.bytes(), "");
  EXPECT_FALSE(channel.printMode());
  // One entry from the key wait and one added after the section's end. A third would mean that
  // another operation had paused.
  EXPECT_EQ(seen.size(), 2U);
}

TEST_F(ChannelTest, SectionEndInScreenModeWaitsOnRowSixteen) {
  Channel channel(screen_, printer_, false);
  channel.emitLine("Cusps of the houses");
  std::vector<std::string> seen;
  // The handler looks at the screen during the wait, before it is cleared. If it did not run, seen
  // would stay empty and the comparison below would fail.
  screen_.onKeyWait([&](const console::VirtualConsole& s) {
    seen = {s.rowText(1), s.rowText(16)};
    EXPECT_EQ(s.cursorRow(), 16);
    // The message has 25 characters, so the cursor waits right behind it in column 26. The row is
    // 16 although only row 1 has been used.
    EXPECT_EQ(s.cursorColumn(), 26);
  });
  // A function key carries no character, yet it has to end the pause like any other key.
  screen_.type(console::keys::function(2));
  channel.endSection();
  EXPECT_EQ(seen, (std::vector<std::string>{row("Cusps of the houses"),
                                            row("Press any key to continue")}));
  // The key is taken and not shown; the screen is cleared.
  EXPECT_EQ(screen_.pendingKeys(), 0U);
  EXPECT_EQ(screen_.toString(), console::VirtualConsole().toString());
  EXPECT_EQ(screen_.cursorRow(), 1);
  EXPECT_EQ(screen_.cursorColumn(), 1);
  EXPECT_EQ(printer_.bytes(), "");
}

TEST_F(ChannelTest, SectionEndInPrintModeClearsWithoutWaiting) {
  Channel channel(screen_, printer_, true);
  channel.emitLine("Input");
  screen_.type(console::keys::character(U'x'));  // must stay for the next pause
  channel.endSection();
  // The key is still waiting, so the section's end has not read it. It also adds nothing to the
  // printer, which only has the line sent before.
  EXPECT_EQ(screen_.pendingKeys(), 1U);
  EXPECT_EQ(screen_.toString(), console::VirtualConsole().toString());
  EXPECT_EQ(printer_.bytes(), "Input\r\n");
}

TEST_F(ChannelTest, WaitForKeyReturnsTheKeyTypedAhead) {
  Channel channel(screen_, printer_, false);
  // Two keys wait at once and must come back in the order typed, the first from waitForKey and the
  // second from keyPause.
  screen_.type(console::keys::kEscape);
  screen_.type(console::keys::character(U'N'));
  channel.screenText("Another horoscope (y/n)? ");
  EXPECT_EQ(channel.waitForKey(), console::keys::kEscape);
  EXPECT_EQ(channel.keyPause(), console::keys::character(U'N'));
  // The prompt is gone as well, since the pause leaves a cleared screen behind.
  EXPECT_EQ(screen_.toString(), console::VirtualConsole().toString());
}

TEST_F(ChannelTest, TitleLeavesItsDashRowInTheSharedLine) {
  Channel channel(screen_, printer_, true);
  channel.emitTitle("Cusps of the houses");
  // The title builds its dash row in the shared line, so a text put there before emitTitle is
  // lost. Callers have to fill the line after the title.
  EXPECT_EQ(channel.line().view(), "-------------------");
  EXPECT_EQ(printer_.bytes(), "Cusps of the houses\r\n-------------------\r\n\r\n");
}

// Lines that carry typed texts never run past column 80 and never send a
// control character.
TEST(FitToColumns, KeepsEveryLineWithinEightyPrintableColumns) {
  // Width is counted in characters: 79 letters and "ż" make 80 columns in 81 bytes, and the
  // letters after it are dropped whole. A control character becomes one blank, even one of two
  // bytes, while a broken sequence gives one question mark per byte. Only a character cut off by
  // the end of the text disappears without a mark.
  const std::string eighty(80, 'x');
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } kCases[] = {
      {"short ASCII", "Horoscope of -", "Horoscope of -"},
      {"exactly 80", eighty, eighty},
      {"81 cut to 80", eighty + "y", eighty},
      {"letters of two bytes count once", std::string(79, 'a') + "żółć",
       std::string(79, 'a') + "ż"},
      {"letters of three and four bytes", "€𝄞x", "€𝄞x"},
      {"control characters become blanks", "a\tb\x1b[2Jc\x7f", "a b [2Jc "},
      {"C1 control becomes a blank", "a\xc2\x85z", "a z"},
      {"a stray byte becomes ?", "a\xff\x80z", "a??z"},
      {"a character cut off at the end is dropped", "ab\xc5", "ab"},
      {"a broken sequence inside becomes ?", "a\xe2\x82z", "a??z"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fitToColumns(c.text).view(), c.shown);
  }
}

// Printable ASCII stays as it is, up to the columns (and the line's 256 bytes).
TEST(FitToColumns, PrintableAsciiIsCutAtTheColumnsOnly) {
  std::string printable;
  // Runs through the 95 printable characters from the blank to the tilde again and again, so a
  // shifted or lost character changes the result.
  for (int i = 0; i < 300; ++i) printable += static_cast<char>(0x20 + i % 95);
  const struct {
    std::size_t length;
    int columns;
    std::size_t shown;
  } kCases[] = {
      {0, 80, 0},      {1, 80, 1},      {79, 80, 79},    {80, 80, 80}, {81, 80, 80},
      {300, 80, 80},   {10, 0, 0},      {10, -1, 0},     {10, 1, 1},   {40, 25, 25},
      {300, 255, 255}, {300, 256, 256}, {300, 300, 256},
  };
  // A width of 0 or less gives an empty line. With a width of 300 the line's own 256 bytes are the
  // limit.
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.length) + " in " + std::to_string(c.columns));
    const std::string text = printable.substr(0, c.length);
    EXPECT_EQ(fitToColumns(text, c.columns).view(), text.substr(0, c.shown));
  }
}

// One byte that is no printable ASCII, wherever it stands in lines of every
// length around the eight- and sixteen-byte steps, is shown as the rule says.
TEST(FitToColumns, OneOddByteAnywhereInTheLine) {
  // The blank, '!' and '~' lie at the edges of the printable range and must stay as they are. 0xff
  // becomes a question mark even as the last byte, because it cannot begin a character that was
  // cut off.
  const struct {
    char byte;
    char shown;
  } kBytes[] = {{'\x00', ' '}, {'\x09', ' '}, {'\x1f', ' '}, {'\x7f', ' '}, {'\xff', '?'},
                {'\x80', '?'}, {' ', ' '},    {'~', '~'},    {'!', '!'}};
  for (const std::size_t length : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 80}) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& b : kBytes) {
        // Without the cast to unsigned char, 0xff could appear as -1 in the trace on platforms
        // where char is signed.
        SCOPED_TRACE(std::to_string(length) + " bytes, byte " + std::to_string(at) + " is " +
                     std::to_string(static_cast<unsigned char>(b.byte)));
        // Built with a length and not from a C string, so that the zero byte stays inside the text
        // and is seen by the code under test.
        std::string text(length, 'a');
        text[at] = b.byte;
        std::string shown(length, 'a');
        shown[at] = b.shown;
        EXPECT_EQ(fitToColumns(text).view(), shown);
      }
    }
  }
}

// Every operation that takes a text fits it first: one byte outside printable
// ASCII or one column too many is enough.
TEST_F(ChannelTest, EveryTextOperationFitsItsText) {
  const std::string tooLong = std::string(80, 'x') + "y";
  const struct {
    const char* what;
    std::function<void(Channel&, const std::string&)> operation;
    bool onScreen;
    const char* printedEnd;  // after the fitted text on the printer; nullptr: not printed
  } kCases[] = {
      {"emitLine", [](Channel& c, const std::string& t) { c.emitLine(t); }, true, "\r\n"},
      {"emitLine of the shared line",
       [](Channel& c, const std::string& t) {
         // The raw text goes into the shared line; what leaves the channel must be fitted all the
         // same.
         c.line().assign(t);
         c.emitLine();
       },
       true, "\r\n"},
      {"printerLineAndBlank",
       [](Channel& c, const std::string& t) {
         c.line().assign(t);
         c.printerLineAndBlank();
       },
       false, "\r\n\r\n"},
      {"printerLine", [](Channel& c, const std::string& t) { c.printerLine(t); }, false, "\r\n"},
      {"screenLine", [](Channel& c, const std::string& t) { c.screenLine(t); }, true, nullptr},
      {"screenText", [](Channel& c, const std::string& t) { c.screenText(t); }, true, nullptr},
  };
  const struct {
    std::string text;
    std::string shown;
  } kTexts[] = {
      {"tab\there", "tab here"},
      {"delete\x7f", "delete "},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {tooLong, std::string(80, 'x')},
  };
  for (const auto& c : kCases) {
    for (const auto& t : kTexts) {
      SCOPED_TRACE(std::string(c.what) + ": " + t.shown);
      console::VirtualConsole screen;
      printer::StringPrinter printer;
      // Print mode, so that one run shows the fitted text on both outputs.
      Channel channel(screen, printer, true);
      c.operation(channel, t.text);
      EXPECT_EQ(screen.rowText(1), row(c.onScreen ? t.shown : ""));
      // An uncut text of 81 columns would put its last character here.
      EXPECT_EQ(screen.rowText(2), row(""));
      EXPECT_EQ(printer.bytes(), c.printedEnd != nullptr ? t.shown + c.printedEnd : "");
    }
  }
}

TEST_F(ChannelTest, LongTypedLineIsCutOnBothChannels) {
  Channel channel(screen_, printer_, true);
  // The label takes 30 columns, so 50 of the 60 letters remain. The printer gets the same cut text
  // as the screen, not the full one.
  channel.emitLine("Place of birth                " + std::string(60, 'L'));
  const std::string shown = "Place of birth                " + std::string(50, 'L');
  EXPECT_EQ(screen_.rowText(1), shown);
  EXPECT_EQ(screen_.rowText(2), row(""));  // no wrapped rest
  EXPECT_EQ(printer_.bytes(), shown + "\r\n");
}

}  // namespace
}  // namespace velorin::channel
