#include "timescale/time_scale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "maths/angle_math.hpp"

namespace velorin::timescale {

using maths::degToRad;
using maths::hhmmToHours;

namespace {

BirthInstant at(double day, double month, double year, double hours = 12.0, double zone = 0.0,
                double dst = 0.0) {
  return BirthInstant{day, month, year, hours, zone, dst};
}

TEST(TimeScale, DayNumbersAreGregorianJulianDayNumbers) {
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
  EXPECT_EQ(y2000.centuries, 1.0);
  // 23.452294 - 0.0130125 degrees, the rate held in single precision:
  // 23.4392815004515 degrees, turned into radians with pi as 3.1415926536.
  EXPECT_DOUBLE_EQ(y2000.obliquity, 0.4090926364860046);
  const TimeScale epoch = computeTimeScale(at(31, 12, 1899));
  EXPECT_EQ(epoch.centuries, 0.0);
  EXPECT_DOUBLE_EQ(epoch.obliquity, 0.40931974744704086);  // 23.452294 degrees
}

TEST(TimeScale, UniversalTimeIsNotReduced) {
  EXPECT_EQ(computeTimeScale(at(1, 1, 1950, 1.0, 3.0)).universalTime, -2.0);
  EXPECT_EQ(computeTimeScale(at(1, 1, 1950, 23.0, -5.0, 1.0)).universalTime, 27.0);
  // The date stays as entered; the centuries still denote the right instant.
  const TimeScale early = computeTimeScale(at(2, 1, 1950, 1.0, 3.0));
  const TimeScale late = computeTimeScale(at(1, 1, 1950, 22.0, 0.0));
  EXPECT_EQ(early.dayNumber, late.dayNumber + 1);
  EXPECT_NEAR(early.centuries, late.centuries, 1e-15);
}

// The reference charts' values for birth data spread over 1800-2099.
TEST(TimeScale, ReproducesReferenceCharts) {
  std::ifstream file(VELORIN_TEST_DATA_DIR "/charts.csv");
  ASSERT_TRUE(file) << "charts.csv missing";
  std::string line;
  std::getline(file, line);
  int rows = 0;
  while (std::getline(file, line)) {
    std::vector<std::string> cells;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, ',');) cells.push_back(cell);
    ASSERT_GE(cells.size(), 10u);
    SCOPED_TRACE(line.substr(0, 40));
    const std::string& date = cells[0];
    const double day = std::atof(date.substr(0, 2).c_str());
    const double month = std::atof(date.substr(3, 2).c_str());
    const double year = std::atof(date.substr(6, 4).c_str());
    const BirthInstant birth{day,
                             month,
                             year,
                             hhmmToHours(std::atof(cells[1].c_str())),
                             hhmmToHours(std::atof(cells[2].c_str())),
                             hhmmToHours(std::atof(cells[3].c_str()))};
    const TimeScale t = computeTimeScale(birth);
    EXPECT_EQ(t.dayNumber, std::atof(cells[6].c_str()));
    EXPECT_NEAR(t.universalTime, std::atof(cells[7].c_str()), 1e-12);
    EXPECT_NEAR(t.centuries, std::atof(cells[8].c_str()), 1e-14);
    EXPECT_NEAR(t.obliquity, std::atof(cells[9].c_str()), 1e-15);
    ++rows;
  }
  EXPECT_EQ(rows, 300);
}

}  // namespace
}  // namespace velorin::timescale
