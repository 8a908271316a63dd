#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channel/channel.hpp"
#include "chart/chart.hpp"
#include "chart/chart_state.hpp"
#include "console/key.hpp"
#include "console/virtual_console.hpp"
#include "entry/answers.hpp"
#include "entry/birth_record.hpp"
#include "printer/printer.hpp"
#include "report/closing_sections.hpp"
#include "report/report_driver.hpp"
#include "support/chart_fixture.hpp"
#include "support/element_values.hpp"
#include "support/reference_texts.hpp"
#include "support/utf8_columns.hpp"

// Whole horoscope reports run in memory: the answers of the form as typed,
// the tables of the reference data, a virtual console whose every key wait is
// recorded and a printer that collects its bytes.
namespace velorin::support {

inline constexpr std::string_view kNotice = "Computed with Velorin from its built-in tables";

// What the user saw when the program waited for a key.
struct Page {
  std::string screen;  // 25 rows of 80 characters, each ended by "\n"
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
};

struct ReportRun {
  std::vector<Page> pages;
  std::string printerBytes;
  int printerReports = 0;  // endReport calls
  console::Key answer;     // the key printClosingSections returned
  std::unique_ptr<chart::ChartState> chart = std::make_unique<chart::ChartState>();
};

// The keys pressed at the pauses, in turn: any key continues.
inline const std::vector<console::Key>& pauseKeys() {
  static const std::vector<console::Key> keys = {
      console::keys::character(U' '), console::keys::kEnter, console::keys::function(1),
      console::keys::kEscape,         console::keys::kDown,  console::keys::character(U'n')};
  return keys;
}

inline bool isClosingPrompt(const console::VirtualConsole& screen) {
  return screen.rowText(screen.cursorRow()).find("Another horoscope (y/n)? ") == 0;
}

// Runs the report and the closing sections of one record. At every key wait
// the screen is recorded; a pause is answered with the next of pauseKeys(),
// the closing prompt with `answer`. `typedAhead` keys are waiting before the
// report starts.
inline ReportRun runReportOf(const entry::BirthRecord& record,
                             const console::Key& answer = console::keys::character(U'n'),
                             const std::vector<console::Key>& typedAhead = {}) {
  ReportRun run;
  console::VirtualConsole screen;
  printer::StringPrinter printer;
  for (const console::Key& key : typedAhead) screen.type(key);
  std::size_t pause = 0;
  screen.onKeyWait([&](const console::VirtualConsole& seen) {
    run.pages.push_back(
        {seen.toString(), seen.cursorRow(), seen.cursorColumn(), seen.cursorVisible()});
    if (seen.pendingKeys() > 0) return;
    if (isClosingPrompt(seen)) {
      screen.type(answer);
    } else {
      screen.type(pauseKeys()[pause++ % pauseKeys().size()]);
    }
  });
  const chart::ReferenceTables tables = referenceTables();
  CountingStream stream;
  chart::computeChart(record, tables, stream, *run.chart);
  EXPECT_EQ(stream.reads(), 393U);
  channel::Channel channel(screen, printer, entry::printsReport(record));
  screen.showCursor(false);  // hidden from the confirmation of the data on
  report::runReport(record, tables, *run.chart, channel);
  run.answer = report::printClosingSections(tables, *run.chart, channel, kNotice);
  run.printerBytes = printer.bytes();
  run.printerReports = printer.reportCount();
  EXPECT_EQ(screen.pendingKeys(), 0U);
  return run;
}

// The printed lines without their CR LF; fails on a line end of another kind.
inline std::vector<std::string> printedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "printer stream ends without CR LF";
      break;
    }
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace velorin::support
