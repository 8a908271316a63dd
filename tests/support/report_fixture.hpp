#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "channel/channel.hpp"
#include "chart/chart.hpp"
#include "chart/chart_state.hpp"
#include "console/key.hpp"
#include "console/printer.hpp"
#include "console/virtual_console.hpp"
#include "entry/birth_record.hpp"
#include "entry/fields.hpp"
#include "report/closing_section.hpp"
#include "report/report_driver.hpp"
#include "support/element_values.hpp"
#include "support/sign_names.hpp"

// Whole horoscope reports run in memory: the answers of the form as typed,
// the tables of the reference data, a virtual console whose every key wait is
// recorded and a printer that collects its bytes.
namespace velorin::support {

inline constexpr std::string_view kNotice = "Computed with Velorin from its built-in tables";

// The text tables as the reference data holds them.
inline chart::ReferenceTables referenceTables() {
  chart::ReferenceTables tables;
  tables.signs = standardSigns();
  const std::string_view bodies[] = {"Sun       ", "Moon      ", "Lunar node", "Ascendant ",
                                     "Pars      ", "Mercury   ", "Venus     ", "Mars      ",
                                     "Jupiter   ", "Saturn    ", "Uranus    ", "Neptune   ",
                                     "Pluto     "};
  for (std::size_t i = 0; i < 13; ++i) tables.bodies[i + 1].assign(bodies[i]);
  const std::string_view aspects[] = {"conjunction 6000", "opposition  6180", "trine       5120",
                                      "square      5090", "sextile     4060", "semisquare  2045",
                                      "sesquiquadr 2135", "quincunx    3150", "semisextile 1030",
                                      "quintile    2072"};
  for (std::size_t i = 0; i < 10; ++i) tables.aspects[i + 1].assign(aspects[i]);
  return tables;
}

// The eleven answers of the form as typed (house system and output as their
// letters).
struct TypedBirth {
  std::string name;
  std::string date;
  std::string time;
  std::string zone;
  std::string daylightSaving;
  std::string place;
  std::string longitude;
  std::string latitude;
  std::string houseSystem;  // "p", "k" or "e"
  std::string output;       // "s" or "p"
};

// The record the form makes of the answers; every answer must be accepted.
inline entry::BirthRecord recordOf(const TypedBirth& typed) {
  entry::BirthRecord record;
  const auto name = entry::parseName(typed.name);
  record.nameText = std::string(name.value);
  const auto date = entry::parseDate(typed.date);
  EXPECT_TRUE(date.accepted) << typed.date;
  record.dateText = typed.date;
  record.day = date.value.day;
  record.month = date.value.month;
  record.year = date.value.year;
  const auto time = entry::parseTime(typed.time);
  EXPECT_TRUE(time.accepted) << typed.time;
  record.timeText = std::string(entry::recordedText(typed.time, time.echo));
  record.localTimeHours = time.value;
  const auto zone = entry::parseTimeZone(typed.zone);
  EXPECT_TRUE(zone.accepted) << typed.zone;
  record.timeZoneText = std::string(entry::recordedText(typed.zone, zone.echo));
  record.timeZoneHours = zone.value;
  const auto saving = entry::parseDaylightSaving(typed.daylightSaving);
  EXPECT_TRUE(saving.accepted) << typed.daylightSaving;
  record.daylightSavingText = std::string(entry::recordedText(typed.daylightSaving, saving.echo));
  record.daylightSavingHours = saving.value;
  const auto place = entry::parsePlace(typed.place);
  record.placeText = std::string(place.value);
  const auto longitude = entry::parseLongitude(typed.longitude, record.placeText);
  EXPECT_TRUE(longitude.accepted) << typed.longitude;
  record.longitudeEastText = std::string(entry::recordedText(typed.longitude, longitude.echo));
  record.longitudeEast = longitude.value;
  const auto latitude = entry::parseLatitude(typed.latitude, record.placeText);
  EXPECT_TRUE(latitude.accepted) << typed.latitude;
  record.latitudeNorthText = std::string(entry::recordedText(typed.latitude, latitude.echo));
  record.latitudeNorth = latitude.value;
  const auto system = entry::parseHouseSystem(typed.houseSystem);
  EXPECT_TRUE(system.accepted) << typed.houseSystem;
  record.houseSystem = system.value;
  const auto output = entry::parseOutputMode(typed.output);
  EXPECT_TRUE(output.accepted) << typed.output;
  record.outputMode = output.value;
  return record;
}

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
  console::Key answer;     // the key printClosingSection returned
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

// Runs the report and the closing section of one record. At every key wait
// the screen is recorded; a pause is answered with the next of pauseKeys(),
// the closing prompt with `answer`. `typedAhead` keys are waiting before the
// report starts.
inline ReportRun runReportOf(const entry::BirthRecord& record,
                             const console::Key& answer = console::keys::character(U'n'),
                             const std::vector<console::Key>& typedAhead = {}) {
  ReportRun run;
  console::VirtualConsole screen;
  console::StringPrinter printer;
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
  channel::Channel channel(screen, printer, record.outputMode);
  screen.showCursor(false);  // hidden from the confirmation of the data on
  report::runReport(record, tables, *run.chart, channel);
  run.answer = report::printClosingSection(record, tables, *run.chart, channel, kNotice, printer);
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

// Characters of a UTF-8 text.
inline std::size_t columnsOf(std::string_view text) {
  std::size_t columns = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0U) != 0x80U) ++columns;
  }
  return columns;
}

}  // namespace velorin::support
