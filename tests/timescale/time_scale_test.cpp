/*
 * Checks the conversion of a birth date, clock time, zone and daylight saving into a day number,
 * universal time, centuries and obliquity. Hand-picked dates go through a helper that builds the
 * input, while the last test replays stored chart rows. Day numbers are compared exactly, and
 * computed fractions mostly within small tolerances.
 */
#include "timescale/time_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "maths/angle_math.hpp"
#include "support/chart_rows.hpp"

namespace velorin::timescale {

using maths::degToRad;

namespace {

// The defaults mean noon at zone 0 without daylight saving, so universal time is 12 and the
// centuries carry no day fraction.
BirthInstant at(double day, double month, double year, double hours = 12.0, double zone = 0.0,
                double dst = 0.0) {
  return BirthInstant{day, month, year, hours, zone, dst};
}

TEST(TimeScale, DayNumbersAreGregorianJulianDayNumbers) {
  // Neighbouring dates pin the leap rule: 28 February to 1 March is one day in 1800 and 1900, but
  // 2000 has a 29th between them.
  const struct {
    int day, month, year;
    double jdn;
  } kCases[] = {
      {1, 1, 2000, 2451545},  {1, 1, 1800, 2378497},   {28, 2, 1800, 2378555},
      {1, 3, 1800, 2378556},  {28, 2, 1900, 2415079},  {1, 3, 1900, 2415080},
      {29, 2, 2000, 2451604}, {1, 3, 2000, 2451605},   {31, 12, 1899, 2415020},
      {4, 7, 1976, 2442964},  {31, 12, 2099, 2488069}, {15, 10, 1882, 2408734},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.day << "." << c.month << "." << c.year);
    EXPECT_EQ(computeTimeScale(at(c.day, c.month, c.year)).dayNumber, c.jdn);
  }
}

TEST(TimeScale, EpochAndJ1900Checks) {
  const TimeScale y2000 = computeTimeScale(at(1, 1, 2000));
  // 2451545 - 2415020 = 36525 days, exactly one century, so equality can be exact.
  EXPECT_EQ(y2000.centuries, 1.0);
  // 23.452294 - 0.0130125 degrees, the rate held in single precision:
  // 23.4392815004515 degrees, turned into radians with pi as 3.1415926536.
  EXPECT_DOUBLE_EQ(y2000.obliquity, 0.4090926364860046);
  const TimeScale epoch = computeTimeScale(at(31, 12, 1899));
  EXPECT_EQ(epoch.centuries, 0.0);
  EXPECT_DOUBLE_EQ(epoch.obliquity, 0.40931974744704086);  // 23.452294 degrees
}

TEST(TimeScale, UniversalTimeIsNotReduced) {
  // Zone and daylight saving are both subtracted: 1 - 3 = -2 here, and 23 + 5 - 1 = 27 below.
  EXPECT_EQ(computeTimeScale(at(1, 1, 1950, 1.0, 3.0)).universalTime, -2.0);
  EXPECT_EQ(computeTimeScale(at(1, 1, 1950, 23.0, -5.0, 1.0)).universalTime, 27.0);
  // The date stays as entered; the centuries still denote the right instant.
  const TimeScale early = computeTimeScale(at(2, 1, 1950, 1.0, 3.0));
  const TimeScale late = computeTimeScale(at(1, 1, 1950, 22.0, 0.0));
  EXPECT_EQ(early.dayNumber, late.dayNumber + 1);
  // One day more with -2 hours equals 22 hours of the day before, but the sums may round
  // differently.
  EXPECT_NEAR(early.centuries, late.centuries, 1e-15);
}

// The reference charts' values for birth data spread over 1800-2099.
TEST(TimeScale, ReproducesReferenceCharts) {
  const std::vector<support::ChartRow> rows = support::loadChartRows();
  for (const support::ChartRow& row : rows) {
    SCOPED_TRACE(row.trace());
    const TimeScale t = row.timeScale();
    EXPECT_EQ(t.dayNumber, row.number("dayNumber"));
    EXPECT_NEAR(t.universalTime, row.number("universalTime"), 1e-12);
    EXPECT_NEAR(t.centuries, row.number("centuries"), 1e-14);
    EXPECT_NEAR(t.obliquity, row.number("obliquity"), 1e-15);
  }
  // Without this count, an empty row list would pass the loop unnoticed.
  EXPECT_EQ(rows.size(), 300u);
}

}  // namespace
}  // namespace velorin::timescale
