#include "report/report_driver.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/report_fixture.hpp"

namespace velorin::report {

using channel::Channel;
using channel::ReportLine;
using chart::ChartState;
using chart::computeChart;
using chart::ReferenceTables;

namespace {

TEST(HouseSystemName, NamesTheSystemAndItsPolarFallback) {
  const struct {
    houses::HouseSystem system;
    bool fallback;
    std::string_view name;
  } kCases[] = {
      {houses::HouseSystem::placidus, false, "Placidus"},
      {houses::HouseSystem::koch, false, "Koch"},
      {houses::HouseSystem::equal, false, "Equal houses"},
      {houses::HouseSystem::placidus, true, "Porphyry (Placidus undefined)"},
      {houses::HouseSystem::koch, true, "Porphyry (Koch undefined)"},
      {houses::HouseSystem::equal, true, "Equal houses"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(houseSystemName(c.system, c.fallback), c.name);
  }
}

// The Input section names the cusps the chart rests on: beyond the polar
// circle a Koch chart whose cusps would run backwards shows the Porphyry line.
TEST(HouseSystemName, InputSectionOfKochChartsBeyondThePolarCircle) {
  const struct {
    const char* longitude;
    std::string_view line;
  } kCases[] = {
      {"10.00", "House system                  Porphyry (Koch undefined)"},
      {"-60.00", "House system                  Koch"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.longitude);
    const support::ReportRun run = support::runReportOf(support::recordOf(
        {"-", "01.01.2000", "12.00", "0", "", "-", c.longitude, "66.59", "k", "s"}));
    ASSERT_FALSE(run.pages.empty());
    std::istringstream rows(run.pages[0].screen);
    std::string row;
    for (int r = 1; r <= 12; ++r) std::getline(rows, row);
    std::string expected(c.line);
    expected.resize(80, ' ');
    EXPECT_EQ(row, expected);  // row 12 of the first screen, all 80 columns
  }
}

// The rows of the planets table with every field in its columns.
TEST(PlanetRow, ConcatenatesTheFieldsInTheirColumns) {
  const ReferenceTables tables = support::referenceTables();
  auto chart = std::make_unique<ChartState>();
  ephemeris::BodySlots& bodies = chart->bodies;
  bodies.longitudeText[ephemeris::kSun].assign("01.29 Sagittarius ");
  bodies.retroText[ephemeris::kSun].assign("     ");
  bodies.latitudeText[ephemeris::kSun].assign(" 00.00");
  chart->houseText[ephemeris::kSun].assign("08");
  bodies.longitudeText[ephemeris::kJupiter].assign("16.32 Aquarius    ");
  bodies.retroText[ephemeris::kJupiter].assign("retro");
  bodies.latitudeText[ephemeris::kJupiter].assign("-00.42");
  chart->houseText[ephemeris::kJupiter].assign("12");
  bodies.longitudeText[ephemeris::kLunarNode].assign("00.40 Sagittarius ");
  bodies.retroText[ephemeris::kLunarNode].assign("retro ");
  bodies.latitudeText[ephemeris::kLunarNode].assign(" 0.00");
  chart->houseText[ephemeris::kLunarNode].assign("01");
  const struct {
    int body;
    std::string_view row;
  } kCases[] = {
      {ephemeris::kSun, "Sun           01.29 Sagittarius              00.00     house 08"},
      {ephemeris::kJupiter, "Jupiter       16.32 Aquarius       retro    -00.42     house 12"},
      {ephemeris::kLunarNode, "Lunar node    00.40 Sagittarius    retro      0.00     house 01"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    const ReportLine row = planetRow(c.body, tables, *chart);
    EXPECT_EQ(row.view(), c.row);
    EXPECT_EQ(row.size(), 63U);
    EXPECT_EQ(row[47], '.');  // every latitude's point in column 48
  }
}

class RunReport : public ::testing::Test {
 protected:
  void run(const support::TypedBirth& typed) {
    record_ = support::recordOf(typed);
    support::CountingStream stream;
    computeChart(record_, tables_, stream, *chart_);
    screen_.onKeyWait([&](const console::VirtualConsole& seen) {
      pages_.push_back(seen.toString());
      screen_.type(console::keys::kEnter);
    });
    Channel channel(screen_, printer_, entry::printsReport(record_));
    runReport(record_, tables_, *chart_, channel);
  }

  std::vector<std::string> screenRows(int count) const {
    std::vector<std::string> rows;
    for (int r = 1; r <= count; ++r) {
      std::string row = screen_.rowText(r);
      row.erase(row.find_last_not_of(' ') + 1);
      rows.push_back(row);
    }
    return rows;
  }

  entry::BirthRecord record_;
  ReferenceTables tables_ = support::referenceTables();
  std::unique_ptr<ChartState> chart_ = std::make_unique<ChartState>();
  console::VirtualConsole screen_;
  printer::StringPrinter printer_;
  std::vector<std::string> pages_;
};

// Screen mode: three sections end with a key pause, the elements and crosses
// stay on the screen for the closing stage; the printer is never touched.
TEST_F(RunReport, ScreenModePausesAfterInputOverviewAndPlanets) {
  run({"", "1.1.1950", "", "", "", "", "", "", "", ""});
  ASSERT_EQ(pages_.size(), 3U);
  EXPECT_EQ(pages_[0].substr(0, 81), std::string("Horoscope of -").append(66, ' ') + "\n");
  EXPECT_NE(pages_[2].find("Planets"), std::string::npos);
  EXPECT_EQ(printer_.bytes(), "");
  EXPECT_EQ(printer_.reportCount(), 0);
  EXPECT_EQ(screenRows(3), (std::vector<std::string>{"Elements and crosses", "",
                                                     "          Cardinal  Fixed  Mutable"}));
  EXPECT_EQ(screen_.cursorRow(), 9);
}

// Print mode: no key is waited for, and printer page 1 ends after the 20
// empty lines that follow the Planets section.
TEST_F(RunReport, PrintModeFillsTheFirstPageWithoutWaiting) {
  run({"Ann", "1.1.1950", "", "", "", "", "", "", "", "p"});
  EXPECT_TRUE(pages_.empty());
  const std::vector<std::string> lines = support::printedLines(printer_.bytes());
  ASSERT_EQ(lines.size(), 72U + 10U);
  EXPECT_EQ(lines[37], "planet        longitude            retro    latitude   house");
  EXPECT_EQ(lines[49], "");  // between Pluto and the lunar node
  EXPECT_EQ(lines[50].substr(0, 10), "Lunar node");
  EXPECT_EQ(lines[51].substr(0, 10), "Pars      ");
  for (std::size_t i = 52; i < 72; ++i) EXPECT_EQ(lines[i], "") << "line " << i + 1;
  EXPECT_EQ(lines[72], "Elements and crosses");
}

// The column header is printer only: on the screen the Sun follows the empty
// line under the title.
TEST_F(RunReport, PlanetsHeaderNeverReachesTheScreen) {
  run({"Ann", "1.1.1950", "", "", "", "", "", "", "", "s"});
  ASSERT_EQ(pages_.size(), 3U);
  const std::string& planets = pages_[2];
  EXPECT_EQ(planets.find("planet "), std::string::npos);
  EXPECT_EQ(planets.substr(2 * 81, 10), "Sun       ");
  EXPECT_EQ(planets.substr(11 * 81, 10), "Pluto     ");
  EXPECT_EQ(planets.substr(12 * 81, 10), "Lunar node");
  EXPECT_EQ(planets.substr(13 * 81, 10), "Pars      ");
}

}  // namespace
}  // namespace velorin::report
