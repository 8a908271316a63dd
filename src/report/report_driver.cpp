#include "report/report_driver.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "analysis/elements_crosses.hpp"
#include "ephemeris/body_slots.hpp"
#include "report/section_end.hpp"

namespace velorin::report {
using channel::Channel;
using channel::kAsteriskRow;
using channel::ReportLine;
using chart::ChartState;
using chart::ReferenceTables;

namespace {

using ephemeris::kJupiter;
using ephemeris::kLunarNode;
using ephemeris::kMars;
using ephemeris::kMercury;
using ephemeris::kMoon;
using ephemeris::kNeptune;
using ephemeris::kPars;
using ephemeris::kPluto;
using ephemeris::kSaturn;
using ephemeris::kSun;
using ephemeris::kUranus;
using ephemeris::kVenus;

// Printer-only column header of the planets table.
constexpr std::string_view kPlanetsHeader =
    "planet        longitude            retro    latitude   house";

// The planets table in its order of rows: Sun, Moon, Mercury to Pluto.
static constexpr std::array<int, 10> kPlanetRows = {kSun,     kMoon,   kMercury, kVenus,   kMars,
                                                    kJupiter, kSaturn, kUranus,  kNeptune, kPluto};

// Empty printer lines that fill printer page 1 after the Planets section.
constexpr int kPageOneFill = channel::kPrinterPageLines - channel::kPageOneLines;

// Value column of the label lines: every value starts in column 31.
constexpr std::size_t kValueColumn = 31;

// Pads the label with spaces so that the value starts in the shared column: "Date of birth" has 13
// characters, so 30 - 13 = 17 spaces follow and the value begins in column 31. The subtraction is
// unsigned, so a label must not exceed 30 characters; a longer one would wrap to a huge count.
void emitLabelLine(Channel& channel, std::string_view label, std::string_view value) {
  ReportLine& line = channel.line();
  line.assign(label);
  line.append(kValueColumn - 1 - label.size(), ' ');
  line += value;
  channel.emitLine();
}

void printHeader(const entry::BirthRecord& record, Channel& channel) {
  channel.line().assign(kAsteriskRow);
  channel.printerLineAndBlank();
  ReportLine& title = channel.line();
  title.assign("Horoscope of ");
  title += record.nameText;
  channel.emitLine();
  channel.printerBlankLine();
  // The title has replaced the asterisks in the line buffer, so the row is assigned again.
  channel.line().assign(kAsteriskRow);
  channel.printerLineAndBlank();
  channel.printerBlankLine();
  channel.emitDoubleRule();
}

// The screen rows of the header and the Input section before the name lines:
// the name, the rule, the title, an empty line and the eight answers.
constexpr int kInputRows = 12;

// The pause of the Input section: its usual row, or the row below the last
// line of names where more than fit above it.
int inputPauseRow(const entry::BirthRecord& record) {
  const int lastRow = kInputRows + static_cast<int>(record.nameNotes.size());
  return std::max(channel::kPauseRow, lastRow + 1);
}

void printInput(const entry::BirthRecord& record, const ChartState& chart, Channel& channel) {
  channel.emitTitle("Input");
  channel.emitLine(" ");
  emitLabelLine(channel, "Date of birth", record.dateText);
  emitLabelLine(channel, "Time of birth", record.timeText);
  emitLabelLine(channel, "Timezone east", record.timeZoneText);
  emitLabelLine(channel, "Daylight saving", record.daylightSavingText);
  emitLabelLine(channel, "Place of birth", record.placeText);
  emitLabelLine(channel, "Longitude east", record.longitudeEastText);
  emitLabelLine(channel, "Latitude north", record.latitudeNorthText);
  // The system comes from the record as chosen, the fallback flag from the chart as computed:
  // Placidus with the flag set prints "Porphyry (Placidus undefined)".
  emitLabelLine(channel, "House system",
                houseSystemName(record.houseSystem, chart.cusps.porphyryFallback));
  // What the zone and place names resolved to, as the form showed it.
  for (const std::string& note : record.nameNotes) channel.emitLine(note);
}

void printOverview(const ChartState& chart, Channel& channel) {
  channel.emitTitle("Overview");
  channel.emitBlankLine();
  emitLabelLine(channel, "Greenwich time", chart.greenwichTimeText);
  emitLabelLine(channel, "Real local time", chart.localTimeText);
  emitLabelLine(channel, "Sidereal time", chart.siderealTimeText);
  emitLabelLine(channel, "Ascendant", chart.cusps.cuspText[1]);
  emitLabelLine(channel, "Midheaven", chart.cusps.cuspText[10]);
  emitLabelLine(channel, "Lunar phase", chart.lunarPhase.text);
}

// The planets row of a body written into `row`.
void fillPlanetRow(ReportLine& row, int body, const ReferenceTables& tables,
                   const ChartState& chart) noexcept {
  // The body number indexes the name, longitude, retro, latitude and house texts alike, so it must
  // be a valid slot in each of them. No text is padded here: the separators take 4 + 3 + 4 + 11 =
  // 22 characters, so the texts must bring the other 41 of a 63-character row at their own fixed
  // widths.
  const auto b = static_cast<std::size_t>(body);
  row.assign(tables.bodies[b]);
  row += "    ";
  row += chart.bodies.longitudeText[b];
  row += "   ";
  row += chart.bodies.retroText[b];
  row += "    ";
  row += chart.bodies.latitudeText[b];
  row += "     house ";
  row += chart.houseText[b];
}

void printPlanets(const ReferenceTables& tables, const ChartState& chart, Channel& channel) {
  channel.emitTitle("Planets");
  channel.emitBlankLine();
  if (channel.printMode()) {
    channel.line().assign(kPlanetsHeader);
    channel.printerLineAndBlank();
  }
  for (int body : kPlanetRows) {
    fillPlanetRow(channel.line(), body, tables, chart);
    channel.emitLine();
  }
  channel.printerBlankLine();
  // The lunar node and Pars are kept out of `kPlanetRows` so that the empty printer line can set
  // them apart from the planets.
  for (int body : {kLunarNode, kPars}) {
    fillPlanetRow(channel.line(), body, tables, chart);
    channel.emitLine();
  }
}

}  // namespace

// The flag has no effect on equal houses, which share the final return with any value outside the
// enumeration. Each result views a string literal, so it stays valid after the call.
std::string_view houseSystemName(houses::HouseSystem system, bool porphyryFallback) noexcept {
  switch (system) {
    case houses::HouseSystem::placidus:
      return porphyryFallback ? "Porphyry (Placidus undefined)" : "Placidus";
    case houses::HouseSystem::koch:
      return porphyryFallback ? "Porphyry (Koch undefined)" : "Koch";
    case houses::HouseSystem::equal:
      break;
  }
  return "Equal houses";
}

// Builds the row in a line of its own through the same filler as the printed table, so both have
// one layout and the channel's buffer is left alone.
ReportLine planetRow(int body, const ReferenceTables& tables, const ChartState& chart) noexcept {
  ReportLine row;
  fillPlanetRow(row, body, tables, chart);
  return row;
}

void runReport(const entry::BirthRecord& record, const ReferenceTables& tables,
               const ChartState& chart, Channel& channel) {
  channel.clearScreen();
  printHeader(record, channel);
  printInput(record, chart, channel);
  sectionEnd(channel, inputPauseRow(record));
  printOverview(chart, channel);
  sectionEnd(channel);
  printPlanets(tables, chart, channel);
  // The Input section's name lines take the place of fill lines: page 1
  // stays one printer page.
  const int fill = kPageOneFill - static_cast<int>(record.nameNotes.size());
  for (int i = 0; i < fill; ++i) channel.printerBlankLine();
  channel.endSection();
  analysis::printElementsAndCrosses(chart.elementCrossTally, channel);
}

}  // namespace velorin::report
