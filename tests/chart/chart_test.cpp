#include "chart/chart.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "houses/cusps.hpp"
#include "maths/angle_math.hpp"
#include "support/chart_fixture.hpp"
#include "support/chart_rows.hpp"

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
    const std::optional<support::ChartRow> row = support::findChartRow(c.typed.date, c.typed.time);
    ASSERT_TRUE(row.has_value()) << "no chart row " << c.typed.date << " " << c.typed.time;
    const auto value = [&](const std::string& column) { return row->number(column); };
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
    EXPECT_EQ(chart->aspectLineCount, 0);  // written by the closing sections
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

// Cusps 1 to 12 go once around the circle in house order, and the house of
// every body 1 to 13 runs from its cusp (included) forward to the next cusp
// (excluded) across that body.
void expectOrderedHousesHoldTheBodies(const ChartState& chart) {
  const houses::Cusps& c = chart.cusps;
  const auto forward = [](double from, double to) { return maths::reduceModulo(to - from, 360.0); };
  double turn = 0;
  for (std::size_t i = 1; i <= 12; ++i) {
    ASSERT_GE(c.cusp[i], 0.0) << "cusp " << i;
    ASSERT_LT(c.cusp[i], 360.0) << "cusp " << i;
    turn += forward(c.cusp[i], c.cusp[i == 12 ? 1 : i + 1]);
  }
  ASSERT_NEAR(turn, 360.0, 1e-6) << "the cusps go round more than once";
  for (std::size_t b = ephemeris::kSun; b <= ephemeris::kPluto; ++b) {
    const std::string_view text = chart.houseText[b].view();
    ASSERT_EQ(text.size(), 2U) << "body " << b;
    const std::size_t h = static_cast<std::size_t>((text[0] - '0') * 10 + (text[1] - '0'));
    ASSERT_TRUE(h >= 1 && h <= 12) << "body " << b << " house " << text;
    const double from = c.cusp[h];
    const double longitude = chart.bodies.longitude[b];
    EXPECT_LT(forward(from, longitude), forward(from, c.cusp[h == 12 ? 1 : h + 1]))
        << "body " << b << " at " << longitude << " is not in house " << text;
  }
}

// A Koch chart on 01.01.2000 at 12.00 universal time, 66.59 north.
TypedBirth kochAtTheArcticCircle(const char* longitude) {
  return {"-", "01.01.2000", "12.00", "0", "", "-", longitude, "66.59", "k", "s"};
}

// The Koch cusps of the formula for the chart's sidereal time.
std::optional<houses::Cusps> kochFormula(const ChartState& chart, const TypedBirth& typed) {
  return houses::kochCusps(chart.angles, chart.time.obliquity,
                           support::recordOf(typed).latitudeNorth,
                           support::referenceTables().signs);
}

// Beyond the polar circle the Koch formula is defined for most charts but
// mostly gives cusps that run backwards; such a chart takes the Porphyry cusps
// of the undefined case, one whose cusps are in order stays Koch.
TEST(ComputeChart, KochBeyondThePolarCircleKeepsOnlyOrderedCusps) {
  const struct {
    const char* longitude;
    bool fallback;
  } kCases[] = {{"10.00", true}, {"-60.00", false}};
  const text::SignTable signs = support::referenceTables().signs;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.longitude);
    const TypedBirth typed = kochAtTheArcticCircle(c.longitude);
    const std::unique_ptr<ChartState> chart = chartOf(typed);
    const std::optional<houses::Cusps> koch = kochFormula(*chart, typed);
    ASSERT_TRUE(koch.has_value());  // the formula has a value in both charts
    EXPECT_EQ(chart->cusps.porphyryFallback, c.fallback);
    const houses::Cusps expected =
        c.fallback ? houses::porphyryCusps(chart->angles.midheaven, chart->angles.ascendant, signs)
                   : *koch;
    for (std::size_t i = 1; i <= 12; ++i) {
      EXPECT_EQ(chart->cusps.cusp[i], expected.cusp[i]) << "cusp " << i;
      EXPECT_EQ(chart->cusps.cuspText[i], expected.cuspText[i]) << "cusp " << i;
    }
    // the fallback rests on the chart's Ascendant (Koch computes cusp 1 on its own)
    if (c.fallback) {
      EXPECT_EQ(chart->cusps.cusp[1], chart->angles.ascendant);
    }
    EXPECT_EQ(chart->bodies.longitude[ephemeris::kAscendant], chart->angles.ascendant);
    expectOrderedHousesHoldTheBodies(*chart);
  }
}

// The Koch cusps of the first chart above as the formula gives them: cusp 4
// lies behind cusp 3, cusps 5 and 6 behind cusp 4, so the houses would overlap.
TEST(ComputeChart, KochFormulaOutOfOrderBeyondThePolarCircle) {
  const TypedBirth typed = kochAtTheArcticCircle("10.00");
  const std::optional<houses::Cusps> koch = kochFormula(*chartOf(typed), typed);
  ASSERT_TRUE(koch.has_value());
  const double kFormula[] = {102.4, 104.3, 106.6, 288.9, 280.9, 280.9, 282.4};
  for (std::size_t i = 1; i <= 7; ++i) {
    EXPECT_NEAR(koch->cusp[i], kFormula[i - 1], 0.05) << "cusp " << i;  // to a tenth of a degree
  }
}

// Every minute of latitude from 66.00 to 67.00, north and south, at many birth
// instants: in all three systems the cusps go once around the circle and every
// body stands in its house. Koch keeps its own cusps at some of these charts
// and takes Porphyry cusps at others.
TEST(ComputeChart, OrderedHousesAroundThePolarCircle) {
  const ReferenceTables tables = support::referenceTables();
  auto chart = std::make_unique<ChartState>();
  int kochKept = 0;
  int kochReplaced = 0;
  int placidusKept = 0;
  for (int instant = 0; instant < 80; ++instant) {
    // dates from 1900 to 2099, times and longitudes spread over the day and the globe
    char date[16];
    char time[8];
    char longitude[12];
    std::snprintf(date, sizeof date, "%d.%d.%d", 1 + instant * 11 % 28, 1 + instant * 5 % 12,
                  1900 + instant * 37 % 200);
    std::snprintf(time, sizeof time, "%d.%02d", instant * 7 % 24, instant * 13 % 60);
    std::snprintf(longitude, sizeof longitude, "%d.%02d", instant * 83 % 360 - 180,
                  instant * 29 % 60);
    for (int minute = 0; minute <= 60; ++minute) {
      for (const char* sign : {"", "-"}) {
        char latitude[12];
        std::snprintf(latitude, sizeof latitude, "%s%d.%02d", sign, 66 + minute / 60, minute % 60);
        for (const char* system : {"p", "k", "e"}) {
          SCOPED_TRACE(::testing::Message() << date << " " << time << " lon " << longitude
                                            << " lat " << latitude << " " << system);
          const entry::BirthRecord record =
              support::recordOf({"-", date, time, "0", "", "-", longitude, latitude, system, "s"});
          support::CountingStream stream;
          computeChart(record, tables, stream, *chart);
          expectOrderedHousesHoldTheBodies(*chart);
          if (system[0] == 'k') ++(chart->cusps.porphyryFallback ? kochReplaced : kochKept);
          if (system[0] == 'p' && !chart->cusps.porphyryFallback) ++placidusKept;
          if (::testing::Test::HasFailure()) return;  // one failing chart is enough to read
        }
      }
    }
  }
  EXPECT_GT(kochKept, 0);
  EXPECT_GT(kochReplaced, 0);
  EXPECT_GT(placidusKept, 0);
}

// The record's house system is the one the cusps are computed in.
TEST(ComputeChart, ComputesTheCuspsInTheRecordsHouseSystem) {
  for (const houses::HouseSystem system :
       {houses::HouseSystem::placidus, houses::HouseSystem::koch, houses::HouseSystem::equal}) {
    SCOPED_TRACE(static_cast<int>(system));
    entry::BirthRecord record =
        support::recordOf({"-", "3.3.1960", "4.00", "1", "", "-", "5", "52", "p", "s"});
    record.houseSystem = system;
    auto chart = std::make_unique<ChartState>();
    support::CountingStream stream;
    computeChart(record, support::referenceTables(), stream, *chart);
    const houses::ComputedCusps expected =
        houses::computeCusps(system, chart->angles, chart->time.obliquity, record.latitudeNorth,
                             support::referenceTables().signs);
    EXPECT_EQ(chart->cusps.cusp, expected.cusps.cusp);
    EXPECT_FALSE(chart->cusps.porphyryFallback);
    if (system == houses::HouseSystem::equal) {
      EXPECT_NEAR(chart->cusps.cusp[10],
                  maths::reduceModulo(chart->angles.ascendant + 270.0, 360.0), 1e-9);
    }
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
