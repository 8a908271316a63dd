#include "maths/angle_math.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velorin::maths {
namespace {

constexpr double kTrueHalfTurn = 3.14159265358979323846;

TEST(AngleMath, ConversionsUseTheSystemsPi) {
  EXPECT_DOUBLE_EQ(degToRad(180.0), 3.1415926536);
  EXPECT_DOUBLE_EQ(radToDeg(kPi), 180.0);
  // The eleven-digit pi differs from the true one: degToRad(180) is not M_PI.
  EXPECT_NE(degToRad(180.0), kTrueHalfTurn);
}

// The sine of degrees goes through the same pi: a half turn leaves the sine
// of the eleven-digit pi's excess, about -1.02E-11, not 0 or sin(M_PI).
TEST(AngleMath, SinDegUsesTheSystemsPi) {
  EXPECT_NEAR(sinDeg(180.0), kTrueHalfTurn - kPi, 1e-15);
  EXPECT_EQ(sinDeg(-52.25), std::sin(degToRad(-52.25)));
  EXPECT_NEAR(sinDeg(30.0), 0.5, 1e-11);
}

TEST(AngleMath, RadToHoursTakesFifteenDegreesToTheHour) {
  EXPECT_DOUBLE_EQ(radToHours(kPi), 12.0);
  EXPECT_DOUBLE_EQ(radToHours(degToRad(97.5)), 6.5);
  EXPECT_DOUBLE_EQ(radToHours(-kPi / 2), -6.0);
}

TEST(AngleMath, HhmmToHoursReadsMinutes) {
  const struct {
    double hhmm;
    double hours;
  } kCases[] = {
      {0.0, 0.0},
      {5.30, 5.5},
      {-4.30, -4.5},
      {12.5, 12 + 50 / 60.0},
      {23.59, 23 + 59 / 60.0},
      {-73.59, -(73 + 59 / 60.0)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.hhmm);
    EXPECT_NEAR(hhmmToHours(c.hhmm), c.hours, 1e-12);
  }
}

TEST(AngleMath, ReduceModuloBringsNegativesIntoRange) {
  EXPECT_DOUBLE_EQ(reduceModulo(-30.0, 360.0), 330.0);
  EXPECT_DOUBLE_EQ(reduceModulo(720.0, 360.0), 0.0);
  EXPECT_DOUBLE_EQ(reduceModulo(359.5, 360.0), 359.5);
  EXPECT_DOUBLE_EQ(reduceModulo(-0.5, 2 * kPi), 2 * kPi - 0.5);
  // A tiny negative value rounds up to the modulus itself.
  EXPECT_EQ(reduceModulo(-1e-20, 360.0), 360.0);
}

TEST(AngleMath, RoundTo2RoundsHalvesUp) {
  EXPECT_DOUBLE_EQ(roundTo2(0.125), 0.13);
  EXPECT_DOUBLE_EQ(roundTo2(-0.125), -0.12);
  EXPECT_DOUBLE_EQ(roundTo2(59.996), 60.0);
}

TEST(AngleMath, ArcSinAndArcCosQuadrants) {
  EXPECT_NEAR(arcSin(0.5), kPi / 6, 1e-10);
  EXPECT_NEAR(arcCos(0.5), kTrueHalfTurn / 3, 1e-15);
  // The arccosine of a negative number comes out pi lower; callers add pi.
  EXPECT_NEAR(arcCos(-0.5), -kTrueHalfTurn / 3, 1e-15);
  EXPECT_DOUBLE_EQ(arcCos(0.0), kTrueHalfTurn / 2);
  EXPECT_DOUBLE_EQ(arcCos(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(arcCos(1.0), 0.0);
}

TEST(AngleMath, ArgumentsOutOfRangeOnlyByRoundingAreClamped) {
  EXPECT_DOUBLE_EQ(arcSin(1.0 + 1e-15), kTrueHalfTurn / 2);
  EXPECT_DOUBLE_EQ(arcSin(-1.0 - 1e-15), -kTrueHalfTurn / 2);
  EXPECT_DOUBLE_EQ(arcCos(1.0 + 1e-15), 0.0);
  EXPECT_FALSE(std::isnan(arcCos(-1.0 - 1e-13)));
  EXPECT_TRUE(isUnitArgument(1.0 + 1e-13));
  EXPECT_FALSE(isUnitArgument(1.0 + 1e-9));
  EXPECT_FALSE(isUnitArgument(-1.5));
}

}  // namespace
}  // namespace velorin::maths
