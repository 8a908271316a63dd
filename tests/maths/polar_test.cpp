#include "maths/polar.hpp"

#include <gtest/gtest.h>

#include <cmath>

// Angles are worked by hand with pi as 3.1415926536, the value the conversions
// add: atan(4/3) = 0.9272952180016122, so the four quadrants of (+-3, +-4) lie
// at 0.9272952180016122, pi - that, pi + that and 2 pi - that.
namespace velorin::maths {
namespace {

constexpr double kGuard = 1e-9;
constexpr double kOtherGuard = 1e-6;

TEST(ToPolar, OnePointInEachQuadrant) {
  const struct {
    double x;
    double y;
    double r;
    double theta;
  } kCases[] = {
      {3.0, 4.0, 5.0, 0.9272952180016122},   // I
      {-3.0, 4.0, 5.0, 2.2142974355983878},  // II: arctan negative, plus pi
      {-3.0, -4.0, 5.0, 4.068887871601612},  // III: y negative, plus pi
      {3.0, -4.0, 5.0, 5.355890089198388},   // IV: plus pi twice
      {0.0, 2.0, 2.0, 1.5707963267948966},   // +y axis: arctan of +infinity
      {0.0, -2.0, 2.0, 4.712388980405104},   // -y axis: -pi/2 plus pi twice
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    const Polar p = toPolar(c.x, c.y, kGuard);
    EXPECT_EQ(p.r, c.r);
    EXPECT_NEAR(p.theta, c.theta, 1e-15);
    const Rectangular back = toRectangular(p.r, p.theta, kGuard);
    EXPECT_NEAR(back.x, c.x, 1e-9);  // the short pi costs about 1e-11
    EXPECT_NEAR(back.y, c.y, 1e-9);
  }
}

// A y of exactly 0 (or -0) is the guard: the angle is just above 0 or just
// below pi, never 2 pi or negative, and the origin has a radius and an angle.
TEST(ToPolar, ZeroYIsTheGuard) {
  const struct {
    const char* what;
    double x;
    double y;
    double guard;
    double r;
    double theta;
  } kCases[] = {
      {"+x axis", 1.0, 0.0, kGuard, 1.0, 1e-09},
      {"+x axis, -0", 1.0, -0.0, kGuard, 1.0, 1e-09},
      {"-x axis", -1.0, 0.0, kGuard, 1.0, 3.1415926526},
      {"-x axis, -0", -1.0, -0.0, kGuard, 1.0, 3.1415926526},
      {"+x axis, other guard", 1.0, 0.0, kOtherGuard, 1.0000000000005, 1e-6},
      {"-x axis, other guard", -2.0, 0.0, kOtherGuard, 2.00000000000025, 3.1415921536},
      {"origin", 0.0, 0.0, kGuard, 1e-09, 1.5707963267948966},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Polar p = toPolar(c.x, c.y, c.guard);
    EXPECT_NEAR(p.r, c.r, 1e-15);
    EXPECT_NEAR(p.theta, c.theta, 1e-15);
  }
}

// The angle alone takes the guard itself: the Midheaven and the latitudes
// call it without toPolar's radius.
TEST(PolarAngle, ZeroYIsTheGuard) {
  const struct {
    const char* what;
    double x;
    double y;
    double guard;
    double theta;
  } kCases[] = {
      {"+x axis", 1.0, 0.0, kGuard, 1e-09},
      {"-x axis, -0", -1.0, -0.0, kGuard, 3.1415926526},
      {"-x axis, other guard", -2.0, 0.0, kOtherGuard, 3.1415921536},
      {"origin", 0.0, 0.0, kGuard, 1.5707963267948966},
      {"quadrant III", -3.0, -4.0, kGuard, 4.068887871601612},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(polarAngle(c.x, c.y, c.guard), c.theta, 1e-15);
  }
}

// An angle of exactly 0 is the guard, so y is a tiny positive number, not 0.
TEST(ToRectangular, ZeroAngleIsTheGuard) {
  const Rectangular onAxis = toRectangular(2.0, 0.0, kGuard);
  EXPECT_EQ(onAxis.x, 2.0);
  EXPECT_DOUBLE_EQ(onAxis.y, 2e-09);  // 2 sin(guard)
  const Rectangular other = toRectangular(2.0, 0.0, kOtherGuard);
  EXPECT_DOUBLE_EQ(other.y, 1.9999999999996666e-06);  // 2 sin(1e-6)
  // any other angle is taken as it is
  const Rectangular tiny = toRectangular(2.0, 1e-12, kGuard);
  EXPECT_DOUBLE_EQ(tiny.y, 2e-12);
}

// The x alone takes the guard too: cos(1e-6) is just below 1, cos(0) is 1.
TEST(RectangularX, ZeroAngleIsTheGuard) {
  EXPECT_EQ(rectangularX(2.0, 0.0, kOtherGuard), 2.0 * std::cos(1e-6));
  EXPECT_LT(rectangularX(2.0, 0.0, kOtherGuard), 2.0);
  EXPECT_EQ(rectangularX(-3.0, 2.5, kGuard), toRectangular(-3.0, 2.5, kGuard).x);
}

}  // namespace
}  // namespace velorin::maths
