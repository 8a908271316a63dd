/*
 * Ends a report: prints the house cusps, lists the aspects, places the footer on the printed page
 * and asks on the screen whether to go on. The number of lines returned by the aspect listing
 * decides how much blank space precedes the footer, so the listing must run first. The key pressed
 * at the prompt goes back to the caller uninterpreted.
 */
#include "report/closing_sections.hpp"

#include <cstddef>

#include "analysis/aspects.hpp"
#include "houses/house_constants.hpp"
#include "report/section_end.hpp"
#include "text/text.hpp"

namespace velorin::report {
using channel::Channel;
using channel::kAsteriskRow;
using channel::ReportLine;
using chart::ChartState;
using chart::ReferenceTables;
using text::twoDigitField;

namespace {

constexpr std::string_view kClosingPrompt = "Another horoscope (y/n)? ";

// The empty lines that bring the footer to the end of page 2 or 3: the page
// less its head, its aspect lines and the footer.
constexpr int kSecondPageFill =
    channel::kPrinterPageLines - channel::kPageTwoHeadLines - channel::kFooterLines;
// The aspect lines that fit on page 2 are added back because the count covers both pages, but they
// take no room on page 3.
constexpr int kThirdPageFill = channel::kPrinterPageLines - channel::kPageThreeHeadLines -
                               channel::kFooterLines + channel::kPageTwoAspectLines;
// The footer after its asterisk row and notice.
constexpr int kClosingBlankLines = channel::kFooterLines - 2;

void printCusps(const ChartState& chart, Channel& channel) {
  channel.emitTitle("Cusps of the houses");
  channel.emitBlankLine();
  for (int i = 1; i <= houses::kHouseCount; ++i) {
    ReportLine& line = channel.line();
    // Assigning, not appending, discards the previous cusp, which is still in the shared line.
    line.assign("Cusp of house ");
    line += twoDigitField(i);
    line += "     ";
    line += chart.cusps.cuspText[static_cast<std::size_t>(i)];
    channel.emitLine();
  }
}

}  // namespace

// The count enters less one: 5 lines on page 2 leave kSecondPageFill - 4. A page already full
// gives 0, never a negative number.
int footerFillLines(int aspectLineCount) noexcept {
  const int fill = aspectLineCount < analysis::kPageBreakLineCount
                       ? kSecondPageFill - (aspectLineCount - 1)
                       : kThirdPageFill - (aspectLineCount - 1);
  return fill > 0 ? fill : 0;
}

console::Key printClosingSections(const ReferenceTables& tables, ChartState& chart,
                                  Channel& channel, std::string_view notice) {
  sectionEnd(channel);
  printCusps(chart, channel);
  sectionEnd(channel);

  chart.aspectLineCount =
      analysis::listAspects(chart.aspects, tables.bodies, tables.aspects, channel);

  if (channel.printMode()) {
    for (int i = footerFillLines(chart.aspectLineCount); i > 0; --i) channel.printerBlankLine();
    channel.printerLine(kAsteriskRow);
    channel.printerLine(notice);
  }
  // Needs no print mode test of its own, as printerBlankLine does nothing when printing is off.
  for (int i = 0; i < kClosingBlankLines; ++i) channel.printerBlankLine();
  channel.endReport();

  channel.showCursor(true);
  channel.emitDoubleRule();
  channel.screenText(kClosingPrompt);
  return channel.waitForKey();
}

}  // namespace velorin::report
