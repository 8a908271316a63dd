#include "chart/chart.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "maths/angle_math.hpp"
#include "support/report_fixture.hpp"

// Heap allocations of this test program while counting is on.
namespace {
bool countAllocations = false;
int allocationCount = 0;
}  // namespace

void* operator new(std::size_t size) {
  if (countAllocations) ++allocationCount;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The replacement pair is malloc and free; the compiler cannot see that the
// new it pairs them with is this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace velorin::chart {

using text::clockTimeText;

namespace {

using support::TypedBirth;

// The reference chart values of one row of charts.csv, by column name.
std::map<std::string, std::string> chartRow(const std::string& date, const std::string& time) {
  std::ifstream in(std::string(VELORIN_TEST_DATA_DIR) + "/charts.csv");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> header;
  std::stringstream names(line);
  for (std::string name; std::getline(names, name, ',');) header.push_back(name);
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::map<std::string, std::string> row;
    std::size_t column = 0;
    for (std::string cell; std::getline(cells, cell, ',');) row[header[column++]] = cell;
    if (row["date"] == date && row["time"] == time) return row;
  }
  ADD_FAILURE() << "no chart row " << date << " " << time;
  return {};
}

std::unique_ptr<ChartState> chartOf(const TypedBirth& typed) {
  auto chart = std::make_unique<ChartState>();
  support::CountingStream stream;
  computeChart(support::recordOf(typed), support::referenceTables(), stream, *chart);
  EXPECT_EQ(stream.reads(), 393U);  // 16 for the Sun, 377 for Mercury to Pluto
  return chart;
}

// Every computed value agrees with the chart values computed independently
// for the same typed answers, in each house system.
TEST(ComputeChart, ReproducesTheReferenceCharts) {
  const struct {
    TypedBirth typed;
    const char* system;
  } kCases[] = {
      {{"-", "25.11.1807", "1.29", "9.00", "1.00", "-", "-27.24", "34.28", "p", "s"}, "placidus"},
      {{"-", "29.06.1890", "23.43", "-3.00", "0.00", "-", "158.19", "-47.04", "k", "s"}, "koch"},
      {{"-", "16.01.2032", "22.44", "-5.00", "1.00", "-", "-83.55", "43.43", "e", "s"}, "equal"},
      {{"-", "22.03.1931", "15.47", "-7.30", "1.00", "-", "26.47", "-49.12", "k", "s"}, "koch"},
  };
  const char* const bodyKeys[] = {"",       "sun",     "moon",    "node", "asc",
                                  "pars",   "mercury", "venus",   "mars", "jupiter",
                                  "saturn", "uranus",  "neptune", "pluto"};
  constexpr double kDegrees = 1e-9;  // the reference agrees to far better than this
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.typed.date);
    const std::map<std::string, std::string> row = chartRow(c.typed.date, c.typed.time);
    const auto value = [&](const std::string& column) {
      return std::strtod(row.at(column).c_str(), nullptr);
    };
    const std::unique_ptr<ChartState> chart = chartOf(c.typed);
    EXPECT_NEAR(chart->time.universalTime, value("universalTime"), 1e-12);
    EXPECT_NEAR(chart->time.centuries, value("centuries"), 1e-15);
    EXPECT_NEAR(chart->angles.siderealTime, value("siderealTime"), 1e-12);
    EXPECT_NEAR(chart->angles.ascendant, value("ascendant"), kDegrees);
    EXPECT_NEAR(static_cast<double>(chart->lunarPhase.value), value("lunarPhase"), 1e-6);
    for (std::size_t b = 1; b <= 13; ++b) {
      EXPECT_NEAR(chart->bodies.longitude[b], value(std::string("lon_") + bodyKeys[b]), kDegrees)
          << bodyKeys[b];
    }
    for (std::size_t i = 1; i <= 12; ++i) {
      EXPECT_NEAR(chart->cusps.cusp[i], value(std::string(c.system) + "_" + std::to_string(i)),
                  kDegrees)
          << "cusp " << i;
    }
    EXPECT_EQ(chart->aspectLineCount, 0);  // written by the closing section
  }
}

// The whole chart is computed in fixed-size values: not one heap allocation.
TEST(ComputeChart, NeverTouchesTheHeap) {
  const entry::BirthRecord record = support::recordOf(
      {"Ann", "16.01.2032", "22.44", "-5.00", "1.00", "Lakes", "-83.55", "43.43", "p", "p"});
  const ReferenceTables tables = support::referenceTables();
  auto chart = std::make_unique<ChartState>();
  support::CountingStream stream;
  allocationCount = 0;
  countAllocations = true;
  computeChart(record, tables, stream, *chart);
  countAllocations = false;
  EXPECT_EQ(allocationCount, 0);
  EXPECT_EQ(chart->aspects.count, 43);
}

// The overview's clock times: Greenwich and real local time brought into 0 to
// 24 hours, the sidereal time 12 hours on south of the equator.
TEST(ComputeChart, MakesClockTimesOfTheOverview) {
  const struct {
    const char* what;
    TypedBirth typed;
    const char* greenwich;
    const char* local;
  } kCases[] = {
      {"before midnight of the date",
       {"-", "1.1.2000", "1.00", "3", "", "-", "0", "10", "p", "s"},
       "22.00",
       "22.00"},
      {"after midnight of the date",
       {"-", "1.1.2000", "23.00", "-5", "1", "-", "-75", "10", "p", "s"},
       "03.00",
       "22.00"},
      {"east of Greenwich",
       {"-", "1.1.2000", "12.00", "1", "", "-", "15", "50", "p", "s"},
       "11.00",
       "12.00"},
      {"local time past midnight",
       {"-", "1.1.2000", "23.30", "0", "", "-", "45", "50", "p", "s"},
       "23.30",
       "02.30"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<ChartState> chart = chartOf(c.typed);
    EXPECT_EQ(chart->greenwichTimeText.view(), c.greenwich);
    EXPECT_EQ(chart->localTimeText.view(), c.local);
  }
}

// The reference chart of 29.06.1890 (sidereal time 2.045428921946197 rad,
// 7.81 h) at its own latitude -47.04 and mirrored north and onto the equator;
// its report shows "19.49" (tests/report/golden/east_south_koch).
TEST(ComputeChart, SiderealTimeSouthOfTheEquatorIsTwelveHoursOn) {
  TypedBirth south{"-", "29.06.1890", "23.43", "-3.00", "0.00", "-", "158.19", "-47.04", "k", "s"};
  TypedBirth north = south;
  north.latitude = "47.04";
  TypedBirth equator = south;
  equator.latitude = "0";
  const std::unique_ptr<ChartState> n = chartOf(north);
  const std::unique_ptr<ChartState> s = chartOf(south);
  const std::unique_ptr<ChartState> e = chartOf(equator);
  EXPECT_NEAR(n->angles.siderealTime, 2.045428921946197, 1e-12);
  EXPECT_EQ(n->angles.siderealTime, s->angles.siderealTime);
  EXPECT_EQ(n->siderealTimeText.view(), "07.49");
  EXPECT_EQ(s->siderealTimeText.view(), "19.49");
  EXPECT_EQ(e->siderealTimeText.view(), "07.49");
}

TEST(ComputeChart, SetsTheFixedTextsOfNodeAndPars) {
  const std::unique_ptr<ChartState> chart =
      chartOf({"-", "3.3.1960", "4.00", "1", "", "-", "5", "52", "p", "s"});
  EXPECT_EQ(chart->bodies.retroText[ephemeris::kLunarNode].view(), "retro ");
  EXPECT_EQ(chart->bodies.latitudeText[ephemeris::kLunarNode].view(), " 0.00");
  EXPECT_EQ(chart->bodies.retroText[ephemeris::kPars].view(), "     ");
  EXPECT_EQ(chart->bodies.latitudeText[ephemeris::kPars].view(), "  0.00");
  EXPECT_EQ(chart->bodies.retroText[ephemeris::kMoon].view(), "     ");
}

// The Ascendant of the chart is the one the cusps rest on, also where the
// quadrant systems fall back to Porphyry cusps at polar latitudes, and the Pars
// rests on it. The Pars values are Moon - Sun + Ascendant worked by hand from the
// chart's Sun and Moon (89.587910 and 119.146919 degrees at 3.00, 89.508391 and
// 118.056352 at 1.00); the polar Placidus chart is the report of
// tests/report/golden/polar_placidus ("13.54 Cancer", Pars "13.28 Leo").
TEST(ComputeChart, AscendantSlotFollowsTheCusps) {
  const struct {
    const char* what;
    TypedBirth typed;
    bool fallback;
    double ascendant;
    double pars;
  } kCases[] = {
      {"Placidus",
       {"-", "21.6.1985", "3.00", "2", "1", "-", "25.47", "50", "p", "s"},
       false,
       49.651552,
       79.210562},
      {"Placidus beyond the polar circle",
       {"-", "21.6.1985", "3.00", "2", "1", "-", "25.47", "66.59", "p", "s"},
       true,
       103.912294,
       133.471303},
      {"Koch beyond the polar circle",
       {"-", "21.6.1985", "1.00", "2", "1", "-", "25.47", "66.59", "k", "s"},
       true,
       75.856725,
       104.404685},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<ChartState> chart = chartOf(c.typed);
    EXPECT_EQ(chart->cusps.porphyryFallback, c.fallback);
    EXPECT_NEAR(chart->angles.ascendant, c.ascendant, 1e-6);
    EXPECT_EQ(chart->bodies.longitude[ephemeris::kAscendant], chart->angles.ascendant);
    EXPECT_EQ(chart->cusps.cusp[1], chart->angles.ascendant);
    EXPECT_NEAR(chart->bodies.longitude[ephemeris::kPars], c.pars, 1e-6);
  }
}

// A house system other than 1 or 2 gives equal houses, as the Input section
// names it.
TEST(ComputeChart, AnyOtherHouseSystemIsEqualHouses) {
  for (const int system : {3, 0, 9}) {
    SCOPED_TRACE(system);
    entry::BirthRecord record =
        support::recordOf({"-", "3.3.1960", "4.00", "1", "", "-", "5", "52", "p", "s"});
    record.houseSystem = system;
    auto chart = std::make_unique<ChartState>();
    support::CountingStream stream;
    computeChart(record, support::referenceTables(), stream, *chart);
    EXPECT_NEAR(chart->cusps.cusp[10], maths::reduceModulo(chart->angles.ascendant + 270.0, 360.0),
                1e-9);
    EXPECT_FALSE(chart->cusps.porphyryFallback);
  }
}

// The pairs of the aspect listing of tests/report/golden/west_north_equal, in
// listing order: 1 Sun to 10 Pluto, 11 Ascendant, 12 Midheaven (cusp 10 of the
// equal houses, not the chart's Midheaven), 13 Lunar node, 14 Pars.
TEST(ComputeChart, FindsTheAspectsOfTheChartWithCuspTenAsMidheaven) {
  const std::unique_ptr<ChartState> chart =
      chartOf({"-", "16.01.2032", "22.44", "-5.00", "1.00", "-", "-83.55", "43.43", "e", "s"});
  const struct {
    int first;
    int second;
  } kPairs[] = {
      {1, 2},   {1, 8},   {2, 4},   {2, 8},   {2, 10},  {3, 5},   {3, 6},   {3, 7},   {3, 9},
      {3, 11},  {3, 12},  {3, 13},  {3, 14},  {4, 8},   {4, 12},  {5, 6},   {5, 7},   {5, 11},
      {5, 12},  {5, 13},  {5, 14},  {6, 7},   {6, 9},   {6, 11},  {6, 12},  {6, 13},  {6, 14},
      {7, 9},   {7, 10},  {7, 11},  {7, 12},  {7, 13},  {7, 14},  {9, 10},  {10, 12}, {10, 13},
      {10, 14}, {11, 12}, {11, 13}, {11, 14}, {12, 13}, {12, 14}, {13, 14},
  };
  ASSERT_EQ(chart->aspects.count, 43);
  for (std::size_t k = 0; k < std::size(kPairs); ++k) {
    SCOPED_TRACE(k + 1);
    const analysis::FoundAspect& a = chart->aspects.aspect[k];
    EXPECT_EQ(a.first, kPairs[k].first);
    EXPECT_EQ(a.second, kPairs[k].second);
  }
  // Ascendant and Midheaven "square" (row 4), exactly 90 degrees apart.
  EXPECT_EQ(chart->aspects.aspect[37].row, 4);
}

}  // namespace
}  // namespace velorin::chart
