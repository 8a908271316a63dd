#include "houses/angles.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "maths/angle_math.hpp"
#include "support/chart_rows.hpp"
#include "support/epoch.hpp"
#include "support/reference_texts.hpp"

namespace velorin::houses {
namespace {

using maths::degToRad;
using support::longitudeDifference;

using support::epochTimeScale;
using support::kEpochObliquity;
using support::longitudeForSiderealTime;

// The usual closed formulas, in full precision, for the meridian and the
// eastern horizon.
double closedMidheaven(double ramc, double epsilon) {
  return std::atan2(std::sin(ramc), std::cos(ramc) * std::cos(epsilon)) * 180.0 / M_PI;
}
double closedAscendant(double ramc, double epsilon, double phi) {
  return std::atan2(std::cos(ramc),
                    -(std::sin(ramc) * std::cos(epsilon) + std::tan(phi) * std::sin(epsilon))) *
         180.0 / M_PI;
}

TEST(Angles, ReproduceReferenceCharts) {
  const std::vector<support::ChartRow> rows = support::loadChartRows();
  ASSERT_EQ(rows.size(), 300u);
  for (const support::ChartRow& row : rows) {
    SCOPED_TRACE(row.trace());
    const Angles a = computeAngles(row.timeScale(), row.longitudeEast(), row.latitudeNorth());
    EXPECT_NEAR(a.siderealTime, row.number("siderealTime"), 1e-11);
    EXPECT_NEAR(a.midheaven, row.number("midheaven"), 1e-9);
    EXPECT_NEAR(a.ascendant, row.number("ascendant"), 1e-9);
  }
}

// Sidereal time exactly 0 at latitude exactly 0: both guards replace the zeros.
TEST(Angles, ZeroSiderealTimeAtTheEquator) {
  const Angles a = computeAngles(epochTimeScale(), longitudeForSiderealTime(0.0), 0.0);
  EXPECT_EQ(a.siderealTime, 0.0);
  EXPECT_NEAR(a.ascendant, 90.0, 5e-6);  // 90.00000, 0 Cancer
  EXPECT_GE(a.midheaven, 0.0);
  EXPECT_NEAR(a.midheaven, 0.0, 5e-6);  // 0.00000, not 359.99999
  const double zenith = eclipticLongitudeOf(0.0, 0.0, kEpochObliquity);
  EXPECT_GE(zenith, 0.0);
  EXPECT_LT(zenith, 1e-8);
}

// An exact zero gives what a value a hair away from it gives, to printed precision.
TEST(Angles, ExactZerosMatchTheirNeighbours) {
  const struct {
    double siderealDegrees, latitudeDegrees;
  } kCases[] = {{0.0, 0.0}, {0.0, 1e-9}, {1e-9, 0.0}, {0.0, 45.0}, {120.0, 0.0}, {0.0, -60.0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.siderealDegrees << " " << c.latitudeDegrees);
    const Angles exact = computeAngles(
        epochTimeScale(), longitudeForSiderealTime(c.siderealDegrees), degToRad(c.latitudeDegrees));
    const Angles near =
        computeAngles(epochTimeScale(), longitudeForSiderealTime(c.siderealDegrees + 1e-9),
                      degToRad(c.latitudeDegrees + 1e-9));
    EXPECT_NEAR(longitudeDifference(exact.midheaven, near.midheaven), 0.0, 1e-6);
    EXPECT_NEAR(longitudeDifference(exact.ascendant, near.ascendant), 0.0, 1e-6);
  }
}

// The zenith rule agrees with the closed formulas everywhere every ecliptic
// point rises and sets, north and south, and stays inside one turn where the
// zenith's longitude plus 90 degrees passes 360.
TEST(Angles, AgreeWithClosedFormulas) {
  for (int latitude = -66; latitude <= 66; latitude += 6) {
    for (double st = 0.0; st < 360.0; st += 7.5) {
      SCOPED_TRACE(testing::Message() << "latitude " << latitude << " sidereal " << st);
      const double phi = degToRad(latitude);
      const Angles a = computeAngles(epochTimeScale(), longitudeForSiderealTime(st), phi);
      ASSERT_GE(a.siderealTime, 0.0);
      ASSERT_LT(a.siderealTime, 2.0 * maths::kPi);
      ASSERT_GE(a.ascendant, 0.0);
      ASSERT_LT(a.ascendant, 360.0);
      ASSERT_GE(a.midheaven, 0.0);
      ASSERT_LT(a.midheaven, 360.0);
      EXPECT_NEAR(
          longitudeDifference(a.midheaven, closedMidheaven(a.siderealTime, kEpochObliquity)), 0.0,
          1e-6);
      EXPECT_NEAR(
          longitudeDifference(a.ascendant, closedAscendant(a.siderealTime, kEpochObliquity, phi)),
          0.0, 0.01);
    }
  }
}

// Rotating a pole and the equinox points: the ecliptic longitude of known points.
TEST(Angles, EclipticLongitudeOfKnownPoints) {
  const struct {
    double rightAscension, declination, longitude;  // degrees
  } kCases[] = {
      {90.0, 23.452294, 90.0},     // summer solstice point
      {270.0, -23.452294, 270.0},  // winter solstice point
      {180.0, 0.0, 180.0},         // autumn equinox
      {0.0, 90.0, 90.0},           // the north celestial pole lies 90 deg from the equinox
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.rightAscension << " " << c.declination);
    const double lambda =
        eclipticLongitudeOf(degToRad(c.rightAscension), degToRad(c.declination), kEpochObliquity);
    EXPECT_GE(lambda, 0.0);
    EXPECT_LT(lambda, 2.0 * maths::kPi);
    EXPECT_NEAR(longitudeDifference(maths::radToDeg(lambda), c.longitude), 0.0, 1e-6);
  }
}

}  // namespace
}  // namespace velorin::houses
