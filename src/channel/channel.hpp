#pragma once

#include <string_view>

#include "console/console.hpp"
#include "console/key.hpp"
#include "printer/printer.hpp"
#include "text/fixed_string.hpp"

// The print operations of the report: every report line reaches the screen,
// and in print mode the printer, through one of them.
namespace velorin::channel {

// The one line a report section fills before it calls a print operation.
// 256 bytes hold a label line with the longest typed answer even when every
// typed character takes four bytes of UTF-8.
using ReportLine = text::FixedString<256>;

// The printed report's rule: where the screen shows the double rule, the
// printer gets a row of asterisks.
inline constexpr std::string_view kAsteriskRow =
    "***************************************************************";
static_assert(kAsteriskRow.size() == console::kReportWidth);

// The page plan of the printed report: every page holds kPrinterPageLines
// lines, and empty printer lines fill each page up to its end.
inline constexpr int kPrinterPageLines = 72;
// Page 1: the header, the input, the overview and the planets.
inline constexpr int kPageOneLines = 52;
// Page 2 before the first aspect line: elements and crosses, the cusps and
// the aspects heading.
inline constexpr int kPageTwoHeadLines = 36;
// Aspect lines page 2 holds; a longer listing goes on on page 3.
inline constexpr int kPageTwoAspectLines = 16;
// Page 3 before its first aspect line: the continued title and the header.
inline constexpr int kPageThreeHeadLines = 6;
// The footer that ends the last page: the asterisk row, the notice and
// empty lines.
inline constexpr int kFooterLines = 16;

// The row of "Press any key to continue" at a section's end on the screen.
inline constexpr int kPauseRow = 16;

class Channel {
 public:
  Channel(console::Console& console, printer::Printer& printer, bool printMode) noexcept
      : console_(console), printer_(printer), printMode_(printMode) {}
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  [[nodiscard]] bool printMode() const noexcept { return printMode_; }

  // The shared ReportLine: set it, then call an operation. Only emitTitle
  // changes it.
  [[nodiscard]] ReportLine& line() noexcept { return line_; }
  [[nodiscard]] const ReportLine& line() const noexcept { return line_; }

  // ReportLine with a line end on the screen, then on the printer.
  void emitLine();
  // Sets ReportLine to the text, then emitLine.
  void emitLine(std::string_view text);
  // An empty line on the screen and on the printer.
  void emitBlankLine();
  // An empty printer line; nothing in screen mode.
  void printerBlankLine();
  // ReportLine and an empty line, both on the printer only.
  void printerLineAndBlank();
  // A printer-only line that leaves ReportLine as it is (continuation
  // headings, the footer).
  void printerLine(std::string_view text);
  // The title on the screen; on the printer the title, a row of "-" as long as
  // the title and an empty line. Leaves the dash row in ReportLine.
  void emitTitle(std::string_view title);
  // Print mode: the screen is cleared at once. Screen mode: keyPause, on
  // `pauseRow` for a section longer than the screen's usual one.
  void endSection(int pauseRow = kPauseRow);
  // Print mode: the report is complete, the printer is told so. Screen mode:
  // nothing.
  void endReport();

  // A screen-only line with a line end; never sent to the printer.
  void screenLine(std::string_view text);
  // The screen-only double rule: 63 double horizontal lines.
  void emitDoubleRule();
  // Screen text at the cursor without a line end (the closing prompt).
  void screenText(std::string_view text);
  void clearScreen();
  void showCursor(bool visible);

  // Row 16 (or `row`), column 1: "Press any key to continue" without a line
  // end, then waitForKey.
  console::Key keyPause(int row = kPauseRow);
  // The next key, typed ahead or now, taken without echo; then the screen is
  // cleared.
  console::Key waitForKey();

 private:
  console::Console& console_;
  printer::Printer& printer_;
  bool printMode_;
  ReportLine line_;
};

// The text as it may reach the screen or the printer: at most `columns`
// characters (by default the width of the screen and the printer; a UTF-8
// character is never split), control characters shown as blanks, a byte that
// is no UTF-8 shown as "?", and a character cut off at the end of the text
// dropped.
[[nodiscard]] ReportLine fitToColumns(std::string_view text,
                                      int columns = console::kColumns) noexcept;

}  // namespace velorin::channel
