/*
 * Checks the end of a report: the house cusps, the aspect list and what follows it, a footer on
 * paper or a question on the screen. One table test covers the fill-line arithmetic alone; the
 * fixture tests run printClosingSections over a hand-filled ChartState, so no chart is computed.
 * Their shared close() builds the channel, answers key waits and keeps a picture of the screen at
 * each, while the printer double collects the output. Tests that loop renew the state they examine
 * before each pass, because the fixture members outlive a single close().
 */
#include "report/closing_sections.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "houses/house_constants.hpp"
#include "support/report_fixture.hpp"

namespace velorin::report {

using channel::Channel;
using chart::ChartState;
using chart::ReferenceTables;

namespace {

constexpr auto kHouses = static_cast<std::size_t>(houses::kHouseCount);

// The argument is one more than the number of aspects, like the aspectLineCount checked further
// down. Up to 16 aspects, argument and fill add up to 21: 12 aspects pass 13 and get 8. From 17 to
// 66 they add up to 67: 17 aspects pass 18 and get 49. Past 66 the result stays at 0 rather than
// turning negative.
TEST(FooterFillLines, FillsTheLastPageToSeventyTwoLines) {
  const struct {
    int aspectLines;
    int fill;
  } kCases[] = {
      {0, 20},  {1, 19},  {12, 8},  {16, 4},  // no page break: the second page
      {17, 49}, {18, 48}, {40, 26}, {66, 0},  // after the page break: the third page
      {67, 0},  {80, 0},                      // a listing longer than the page: no fill
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.aspectLines);
    EXPECT_EQ(footerFillLines(c.aspectLines + 1), c.fill);
  }
}

// A printer that notes how many lines it had when the report was ended.
class EndNotingPrinter final : public printer::Printer {
 public:
  void printLine(std::string_view text) override {
    bytes += std::string(text) + "\r\n";
    ++lines;
  }
  // Every call adds an entry, so comparing endedAt with a one-element vector shows both that the
  // report was ended exactly once and how many lines had gone out by then.
  void endReport() override { endedAt.push_back(lines); }

  std::string bytes;
  int lines = 0;
  std::vector<int> endedAt;
};

class ClosingSections : public ::testing::Test {
 protected:
  ClosingSections() {
    // Houses count from 1, so slot 0 keeps its default. The text is padded to 18 characters, the
    // width the cusp test also uses.
    for (std::size_t i = 1; i <= kHouses; ++i)
      chart_->cusps.cuspText[i].assign("15.30 Taurus      ");
  }

  // n made-up aspect lines, Sun and Moon in conjunction.
  void setAspects(int n) {
    // Aspects are stored from index 0, unlike the cusps. The first three values come out as Sun,
    // Moon and conjunction in the expected screen row, the two 1.0 as its 1.00 columns. The index
    // is not checked, so n has to fit the array.
    for (int k = 0; k < n; ++k)
      chart_->aspects.aspect[static_cast<std::size_t>(k)] = {1, 2, 1, 1.0, 1.0};
    chart_->aspects.count = n;
  }

  // Runs the closing sections once and returns the key they report. The callback records the
  // screen before it types, so each entry of pages_ shows what the user would see while the
  // program waits.
  console::Key close(bool printMode, const console::Key& answer) {
    screen_.onKeyWait([&](const console::VirtualConsole& seen) {
      pages_.push_back(seen.toString());
      cursorVisible_.push_back(seen.cursorVisible());
      const bool prompt = support::isClosingPrompt(seen);
      // Only the closing prompt gets the answer under test; other waits are pauses and get Enter.
      // Typing the answer everywhere would spend it on the first pause.
      screen_.type(prompt ? answer : console::keys::kEnter);
    });
    // Hidden beforehand, so that a visible cursor in cursorVisible_ can only come from the code
    // under test.
    screen_.showCursor(false);
    Channel channel(screen_, printer_, printMode);
    return printClosingSections(tables_, *chart_, channel, support::kNotice);
  }

  ReferenceTables tables_ = support::referenceTables();
  std::unique_ptr<ChartState> chart_ = std::make_unique<ChartState>();
  console::VirtualConsole screen_;
  EndNotingPrinter printer_;
  std::vector<std::string> pages_;
  std::vector<bool> cursorVisible_;
};

// The closing part of the printed report, after the elements and crosses:
// 62 lines that complete page 2, or, after the aspect page break, those and a
// third page of 72.
TEST_F(ClosingSections, CompletesThePrintedPages) {
  // 16 is the last count that fits on page 2 and 17 the first that needs a third page; 66 fills
  // that page with no blank lines left over.
  for (const int n : {0, 1, 16, 17, 30, 66}) {
    SCOPED_TRACE(n);
    chart_ = std::make_unique<ChartState>();
    setAspects(n);
    // A new printer brings the line count back to 0; otherwise endedAt would add up over the
    // passes.
    printer_ = EndNotingPrinter();
    close(true, console::keys::character(U'n'));
    const std::vector<std::string> lines = support::printedLines(printer_.bytes);
    const std::size_t expected = n > 16 ? 62U + 72U : 62U;
    ASSERT_EQ(lines.size(), expected);
    // The footer takes the last 16 lines: the rule, the notice and 14 empty lines. With 16 aspects
    // the rule is at index 46 of 62 lines, with 17 at index 118 of 134.
    EXPECT_EQ(lines[expected - 16], std::string(63, '*'));
    EXPECT_EQ(lines[expected - 15], support::kNotice);
    for (std::size_t i = expected - 14; i < expected; ++i) EXPECT_EQ(lines[i], "");
    EXPECT_EQ(chart_->aspectLineCount, n + 1);
    EXPECT_EQ(printer_.endedAt, std::vector<int>{static_cast<int>(expected)});
  }
}

TEST_F(ClosingSections, PrintsTheCuspLinesWithTwoDigitHouseNumbers) {
  // Each house gets its own letter, 'b' for house 1 up to 'm' for house 12. A cusp read from the
  // wrong slot would show the wrong letter, and an 'a' would point to counting from 0.
  for (std::size_t i = 1; i <= kHouses; ++i)
    chart_->cusps.cuspText[i].assign(std::string(18, char('a' + i)));
  close(true, console::keys::character(U'n'));
  const std::vector<std::string> lines = support::printedLines(printer_.bytes);
  const std::vector<std::string> expected = {"",
                                             "",
                                             "Cusps of the houses",
                                             "-------------------",
                                             "",
                                             "",
                                             "Cusp of house 01     bbbbbbbbbbbbbbbbbb",
                                             "Cusp of house 02     cccccccccccccccccc",
                                             "Cusp of house 03     dddddddddddddddddd",
                                             "Cusp of house 04     eeeeeeeeeeeeeeeeee",
                                             "Cusp of house 05     ffffffffffffffffff",
                                             "Cusp of house 06     gggggggggggggggggg",
                                             "Cusp of house 07     hhhhhhhhhhhhhhhhhh",
                                             "Cusp of house 08     iiiiiiiiiiiiiiiiii",
                                             "Cusp of house 09     jjjjjjjjjjjjjjjjjj",
                                             "Cusp of house 10     kkkkkkkkkkkkkkkkkk",
                                             "Cusp of house 11     llllllllllllllllll",
                                             "Cusp of house 12     mmmmmmmmmmmmmmmmmm",
                                             "",
                                             "",
                                             "Aspects"};
  // Stops the test before the iterator range below could run past the end of a short report; the
  // 21 is the size of the expected list.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 21), expected);
}

// Screen mode: a pause after the elements and after the cusps, the prompt
// directly below the last aspect line and the double rule, and the key given
// back whatever it is; the printer is never touched.
TEST_F(ClosingSections, AsksForAnotherHoroscopeAndReturnsTheKey) {
  for (const console::Key& answer : {console::keys::character(U'n'), console::keys::character(U'N'),
                                     console::keys::character(U'y'), console::keys::kEnter,
                                     console::keys::function(3), console::keys::kEscape}) {
    SCOPED_TRACE(answer.text);
    chart_ = std::make_unique<ChartState>();
    // A new console starts blank and without the previous callback; close() installs one again.
    screen_ = console::VirtualConsole();
    pages_.clear();
    cursorVisible_.clear();
    setAspects(2);
    EXPECT_EQ(close(false, answer), answer);
    ASSERT_EQ(pages_.size(), 3U);
    // The two pauses leave the cursor hidden; only the prompt, which expects an answer, shows it.
    EXPECT_EQ(cursorVisible_, (std::vector<bool>{false, false, true}));
    std::string rule;
    for (int i = 0; i < 63; ++i) rule += console::kDoubleLine;
    const std::string line = "Sun        and Moon          conjunction           1.00    1.00";
    const std::vector<std::string> rows = {
        "Aspects", "",   std::string(analysis::kAspectHeader), "", line,
        line,      rule, "Another horoscope (y/n)? "};
    std::string expected;
    for (std::size_t r = 0; r < 25; ++r) {
      std::string text = r < rows.size() ? rows[r] : "";
      // Padding is counted in columns, not bytes, since the rule need not take one byte per
      // column. No row may be wider than 80 columns, or the unsigned count would wrap.
      text.append(80 - support::columnsOf(text), ' ');
      expected += text + "\n";
    }
    EXPECT_EQ(pages_[2], expected);
    EXPECT_EQ(screen_.toString(), console::VirtualConsole().toString());  // cleared after the key
    EXPECT_TRUE(printer_.bytes.empty());
    EXPECT_TRUE(printer_.endedAt.empty());
  }
}

}  // namespace
}  // namespace velorin::report
