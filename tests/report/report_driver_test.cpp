#include "report/report_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "entry/answers.hpp"
#include "support/fake_resolver.hpp"
#include "support/report_fixture.hpp"

namespace velorin::report {

using channel::Channel;
using channel::ReportLine;
using chart::ChartState;
using chart::computeChart;
using chart::ReferenceTables;

namespace {

// The fallback flag changes the name only for Placidus and Koch. Equal houses keep their name even
// when it is set, as the last row shows.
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
  // Both rows share date, time and latitude and differ only in longitude, so the latitude alone
  // does not bring up the Porphyry line.
  const struct {
    const char* longitude;
    std::string_view line;
  } kCases[] = {
      {"10.00", "House system                  Porphyry (Koch undefined)"},
      {"-60.00", "House system                  Koch"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.longitude);
    // The fields are typed in form order: name, date, time, zone, daylight saving, place,
    // longitude, latitude, house system, output. Here "k" asks for Koch and "s" for the screen.
    const support::ReportRun run = support::runReportOf(support::recordOf(
        {"-", "01.01.2000", "12.00", "0", "", "-", c.longitude, "66.59", "k", "s"}));
    ASSERT_FALSE(run.pages.empty());
    std::istringstream rows(run.pages[0].screen);
    std::string row;
    // Each getline overwrites row, so after twelve reads it holds the twelfth row: title, rule,
    // section title and an empty row, then eight labelled rows ending with the house system.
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
  // A body that is not retrograde still has five blanks here; they hold the column open so that
  // the latitude does not slide left.
  bodies.retroText[ephemeris::kSun].assign("     ");
  bodies.latitudeText[ephemeris::kSun].assign(" 00.00");
  chart->houseText[ephemeris::kSun].assign("08");
  bodies.longitudeText[ephemeris::kJupiter].assign("16.32 Aquarius    ");
  bodies.retroText[ephemeris::kJupiter].assign("retro");
  bodies.latitudeText[ephemeris::kJupiter].assign("-00.42");
  chart->houseText[ephemeris::kJupiter].assign("12");
  bodies.longitudeText[ephemeris::kLunarNode].assign("00.40 Sagittarius ");
  // The node's fields are cut differently: "retro " is one character longer than Jupiter's
  // "retro", and " 0.00" one shorter than "-00.42". Both pairs make 11 characters, so the decimal
  // point still lands at index 47.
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
  // Takes typed fields through the whole chain. The chart has to be computed before runReport
  // reads it. Pages are added to pages_ without clearing it, so the page counts in the tests rely
  // on one run per test.
  void run(const support::TypedBirth& typed) {
    record_ = support::recordOf(typed);
    support::CountingStream stream;
    computeChart(record_, tables_, stream, *chart_);
    // Saves the screen at each key wait and then answers with Enter. An empty pages_ therefore
    // means that no key was waited for.
    screen_.onKeyWait([&](const console::VirtualConsole& seen) {
      pages_.push_back(seen.toString());
      screen_.type(console::keys::kEnter);
    });
    // The record decides the mode: "p" in the last field prints, while "s" or an empty field stays
    // on the screen.
    Channel channel(screen_, printer_, entry::printsReport(record_));
    runReport(record_, tables_, *chart_, channel);
  }

  // Returns the top rows without their trailing blanks, so tests can compare plain text. Rows are
  // numbered from 1.
  std::vector<std::string> screenRows(int count) const {
    std::vector<std::string> rows;
    for (int r = 1; r <= count; ++r) {
      std::string row = screen_.rowText(r);
      // For a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, so the whole
      // row is erased and an empty string remains.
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
  // Only the date is typed. The empty name shows up as "-" in the title, and the empty output
  // field selects the screen.
  run({"", "1.1.1950", "", "", "", "", "", "", "", ""});
  ASSERT_EQ(pages_.size(), 3U);
  // A screen row is 80 columns and a newline, 81 characters in all: the title has 14, followed by
  // 66 blanks.
  EXPECT_EQ(pages_[0].substr(0, 81), std::string("Horoscope of -").append(66, ' ') + "\n");
  EXPECT_NE(pages_[2].find("Planets"), std::string::npos);
  EXPECT_EQ(printer_.bytes(), "");
  EXPECT_EQ(printer_.reportCount(), 0);
  EXPECT_EQ(screenRows(3), (std::vector<std::string>{"Elements and crosses", "",
                                                     "          Cardinal  Fixed  Mutable"}));
  // The last section is left without a pause, and the cursor stays in row 9, below what it wrote.
  EXPECT_EQ(screen_.cursorRow(), 9);
}

// Print mode: no key is waited for, and printer page 1 ends after the 20
// empty lines that follow the Planets section.
TEST_F(RunReport, PrintModeFillsTheFirstPageWithoutWaiting) {
  run({"Ann", "1.1.1950", "", "", "", "", "", "", "", "p"});
  EXPECT_TRUE(pages_.empty());
  const std::vector<std::string> lines = support::printedLines(printer_.bytes());
  // Page 1 is full at 72 lines, and the elements and crosses open page 2 with 10. The closing
  // sections add the 62 that complete it.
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
  // The search is case-sensitive and includes the blank, so the section title "Planets" cannot
  // match; only the column header would.
  EXPECT_EQ(planets.find("planet "), std::string::npos);
  // Each row takes 81 characters, so 2 * 81 is the start of the third row. Sun to Pluto fill ten
  // rows in a block, and the lunar node follows directly, without the empty line that the printed
  // table has there.
  EXPECT_EQ(planets.substr(2 * 81, 10), "Sun       ");
  EXPECT_EQ(planets.substr(11 * 81, 10), "Pluto     ");
  EXPECT_EQ(planets.substr(12 * 81, 10), "Lunar node");
  EXPECT_EQ(planets.substr(13 * 81, 10), "Pars      ");
}

// Births whose zone and place were given by name: the printed Input section
// closes with what the names resolved to, as the form showed it, page 1 still
// ends at its 72nd line, and Greenwich time is the zone database's.
TEST(NamedBirths, PrintTheResolvedNamesAndTheirGreenwichTime) {
  const support::FakeResolver names;
  const struct {
    support::TypedBirth typed;
    std::vector<std::string> input;  // the printed lines from "Date of birth" on
    const char* greenwichTime;
  } kCases[] = {
      {{"-", "15.01.1941", "12.00", "London", "", "", "", "", "p", "p"},
       {"Date of birth                 15.01.1941", "Time of birth                 12.00",
        "Timezone east                 London", "Daylight saving               1.00",
        "Place of birth                London", "Longitude east                -0.08",
        "Latitude north                51.31", "House system                  Placidus",
        "Zone Europe/London (BST): timezone 0.00, daylight saving 1.00",
        "Place London, England, United Kingdom: 51.31 N, 0.08 W",
        "1 of 2 named London: add a state or country"},
       "11.00"},
      {{"-", "15.06.1941", "12.00", "London", "", "", "", "", "p", "p"}, {}, "10.00"},
      // a town in the place field brings its zone: Chicago's, not the default +3
      {{"-", "03.04.1962", "14.25", "", "", "Paris, Texas", "", "", "p", "p"}, {}, "20.25"},
      // a typed summer time after a named zone stays the user's
      {{"-", "15.07.2021", "12.00", "Europe/Berlin", "0", "-", "13.24", "52.31", "p", "p"},
       {},
       "11.00"},
      {{"-", "01.07.1937", "12.00", "Europe/Amsterdam", "", "", "4.54", "52.22", "p", "p"},
       {},
       "10.40"},
      {{"-", "28.03.2021", "2.30", "Berlin", "", "", "", "", "e", "p"},
       {"Date of birth                 28.03.2021", "Time of birth                 2.30",
        "Timezone east                 Berlin", "Daylight saving               -",
        "Place of birth                Berlin", "Longitude east                13.25",
        "Latitude north                52.31", "House system                  Equal houses",
        "Zone Europe/Berlin (CET): timezone +1.00, daylight saving 0.00",
        "The clocks skipped 2.30 there: the offset before the change is used",
        "Place Berlin, Berlin, Germany: 52.31 N, 13.25 E"},
       "01.30"},
      {{"-", "31.10.2021", "2.30", "Berlin", "", "", "", "", "p", "p"}, {}, "00.30"},
      {{"-", "15.08.1970", "12.00", "Asia/Kolkata", "", "Kolkata", "", "", "p", "p"}, {}, "06.30"},
      {{"-", "15.08.1990", "12.00", "Asia/Kathmandu", "", "", "", "", "p", "p"}, {}, "06.15"},
      {{"-", "15.01.2021", "12.00", "Pacific/Chatham", "", "", "-176.33", "-43.57", "p", "p"},
       {},
       "22.15"},
      {{"-", "15.07.2021", "12.00", "Pacific/Kiritimati", "", "", "-157.24", "1.52", "p", "p"},
       {"Date of birth                 15.07.2021", "Time of birth                 12.00",
        "Timezone east                 Pacific/Kiritimati", "Daylight saving               -",
        "Place of birth                -", "Longitude east                -157.24",
        "Latitude north                1.52", "House system                  Placidus",
        "Zone Pacific/Kiritimati (+14): timezone +14.00, daylight saving 0.00"},
       "22.00"},
      {{"-", "15.07.2021", "12.00", "Etc/GMT+12", "", "", "-176.38", "0.12", "p", "p"},
       {},
       "00.00"},
      {{"-", "15.07.2021", "12.00", "America/St_Johns", "", "", "-52.43", "47.34", "p", "p"},
       {},
       "14.30"},
      {{"-", "10.05.1840", "12.00", "Manchester", "", "", "-2.15", "", "p", "p"},
       {"Date of birth                 10.05.1840", "Time of birth                 12.00",
        "Timezone east                 Manchester", "Daylight saving               -",
        "Place of birth                Manchester", "Longitude east                -2.15",
        "Latitude north                53.29", "House system                  Placidus",
        "Zone Europe/London (LMT): timezone -0.09, daylight saving 0.00",
        "Before standard time there: local mean time -0.09 from the longitude",
        "Place Manchester, England, United Kingdom: 53.29 N, typed 2.15 W"},
       "12.09"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed.date + " " + c.typed.zone);
    const std::optional<entry::BirthRecord> record = entry::recordOf(c.typed, names);
    ASSERT_TRUE(record.has_value());
    const support::ReportRun run = support::runReportOf(*record);
    const std::vector<std::string> lines = support::printedLines(run.printerBytes);
    ASSERT_GT(lines.size(), 72U);
    const std::size_t notes = record->nameNotes.size();
    ASSERT_GT(notes, 0U);
    // The Input section: eight label lines, the notes, then the section end.
    const std::vector<std::string> input(lines.begin() + 11,
                                         lines.begin() + 19 + static_cast<std::ptrdiff_t>(notes));
    if (!c.input.empty()) {
      EXPECT_EQ(input, c.input);
    }
    EXPECT_EQ(lines[19 + notes], "");
    EXPECT_EQ(lines[21 + notes], "Overview");
    EXPECT_EQ(lines[25 + notes], std::string("Greenwich time                ") + c.greenwichTime);
    EXPECT_EQ(lines[51 + notes].substr(0, 10), "Pars      ");
    for (std::size_t i = 52 + notes; i < 72; ++i) EXPECT_EQ(lines[i], "") << "line " << i + 1;
    EXPECT_EQ(lines[72], "Elements and crosses");
    EXPECT_EQ(lines.size() % 72, 0U);  // whole pages to the end
    for (const std::string& line : lines) EXPECT_LE(support::columnsOf(line), 79U) << line;
  }
}

// On the screen the Input section with three lines of names still ends above
// the pause of row 16; with more lines the pause stands below the last one.
TEST(NamedBirths, ShowTheResolvedNamesOnTheInputScreen) {
  const support::FakeResolver names;
  std::string doubleRule;
  for (int i = 0; i < 63; ++i) doubleRule += "\u2550";
  const struct {
    const char* title;
    entry::TypedAnswers typed;
    std::vector<std::string> rows;  // from row 5
    int pauseRow;
  } kCases[] = {
      {"three lines of names",
       {"Cleo", "28.03.2021", "2.30", "Berlin", "", "", "", "", "e", "s"},
       {"Date of birth                 28.03.2021", "Time of birth                 2.30",
        "Timezone east                 Berlin", "Daylight saving               -",
        "Place of birth                Berlin", "Longitude east                13.25",
        "Latitude north                52.31", "House system                  Equal houses",
        "Zone Europe/Berlin (CET): timezone +1.00, daylight saving 0.00",
        "The clocks skipped 2.30 there: the offset before the change is used",
        "Place Berlin, Berlin, Germany: 52.31 N, 13.25 E"},
       16},
      {"five lines of names",
       {"Cleo", "15.06.1941", "12.00", "Europe/London", "0", "Manchester", "", "", "e", "s"},
       {"Date of birth                 15.06.1941", "Time of birth                 12.00",
        "Timezone east                 Europe/London", "Daylight saving               -",
        "Place of birth                Manchester", "Longitude east                -2.14",
        "Latitude north                53.29", "House system                  Equal houses",
        "Zone Europe/London (BDST): timezone 0.00, daylight saving 0.00 typed",
        "The database's daylight saving then: 2.00",
        "Before 1970 the database keeps the clocks of London for the whole zone.",
        "Local practice may have differed; a typed daylight saving overrides it.",
        "Place Manchester, England, United Kingdom: 53.29 N, 2.14 W"},
       18},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    const std::optional<entry::BirthRecord> record = entry::recordOf(c.typed, names);
    ASSERT_TRUE(record.has_value());
    const support::ReportRun run = support::runReportOf(*record);
    ASSERT_FALSE(run.pages.empty());
    std::vector<std::string> rows = {"Horoscope of Cleo", doubleRule, "Input", ""};
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    rows.resize(static_cast<std::size_t>(c.pauseRow - 1));
    rows.emplace_back("Press any key to continue");
    std::string screen;
    for (std::size_t row = 0; row < 25; ++row) {
      std::string text = row < rows.size() ? rows[row] : "";
      text.append(80 - support::columnsOf(text), ' ');
      screen += text + "\n";
    }
    EXPECT_EQ(run.pages[0].screen, screen);
    EXPECT_EQ(run.pages[0].cursorRow, c.pauseRow);
  }
}

// Local mean time keeps the calendar the database kept: a birth charted by
// Manila's mean time before 1844, on the calendar of the Americas, is the
// same instant as a day later by the longitude's own calendar, and Sitka's
// before 1867, on Asia's calendar, as a day earlier. The Overview and the
// Planets are the same.
TEST(NamedBirths, LocalMeanTimeKeepsTheCalendarOfTheDatabase) {
  const support::FakeResolver names;
  const struct {
    support::TypedBirth named;
    support::TypedBirth typed;  // the same instant as numbers
  } kCases[] = {
      {{"-", "15.06.1840", "12.00", "Asia/Manila", "", "", "121.00", "14.35", "p", "p"},
       {"-", "16.06.1840", "12.00", "8.04", "", "", "121.00", "14.35", "p", "p"}},
      {{"-", "15.06.1860", "12.00", "America/Sitka", "", "", "-135.15", "57.03", "p", "p"},
       {"-", "14.06.1860", "12.00", "-9.01", "", "", "-135.15", "57.03", "p", "p"}},
  };
  const auto chartOf = [&names](const support::TypedBirth& typed) {
    const std::optional<entry::BirthRecord> record = entry::recordOf(typed, names);
    if (!record) return std::vector<std::string>();
    const std::vector<std::string> lines =
        support::printedLines(support::runReportOf(*record).printerBytes);
    const auto overview = std::find(lines.begin(), lines.end(), "Overview");
    const auto pars = std::find_if(
        overview, lines.end(), [](const std::string& line) { return line.rfind("Pars ", 0) == 0; });
    return std::vector<std::string>(overview, pars == lines.end() ? pars : pars + 1);
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.named.zone);
    const std::vector<std::string> named = chartOf(c.named);
    ASSERT_GT(named.size(), 30U);
    EXPECT_EQ(named, chartOf(c.typed));
  }
  // Manila's Moon as an independent reading of the database gives it
  const std::vector<std::string> manila =
      chartOf({"-", "15.06.1840", "12.00", "Asia/Manila", "", "", "120.59", "14.35", "p", "p"});
  EXPECT_NE(std::find(manila.begin(), manila.end(),
                      "Moon          06.26 Capricorn               -04.02     house 04"),
            manila.end());
}

}  // namespace
}  // namespace velorin::report
