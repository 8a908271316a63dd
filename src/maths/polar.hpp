#pragma once

#include <cmath>

#include "maths/angle_math.hpp"

// Rectangular and polar conversions with the guard that replaces an exact zero.
// Each subsystem passes its own guard value.
namespace velorin::maths {

struct Polar {
  double r;
  double theta;  // radians, 0 <= theta < 2 pi
};

struct Rectangular {
  double x;
  double y;
};

// The angle of (x, y): arctan(y/x), plus pi if negative, plus pi again if y
// is negative. A y of exactly 0 is taken as the guard.
[[nodiscard]] inline double polarAngle(double x, double y, double guard) noexcept {
  if (y == 0.0) y = guard;
  double theta = std::atan(y / x);  // x = 0 gives +-pi/2
  if (theta < 0.0) theta += kPi;
  if (y < 0.0) theta += kPi;
  return theta;
}

// (x, y) to radius and the angle of polarAngle, the guard standing for a y of
// exactly 0 in both. The radius costs a pow: who reads only the angle calls
// polarAngle.
[[nodiscard]] inline Polar toPolar(double x, double y, double guard) noexcept {
  if (y == 0.0) y = guard;
  return {std::pow(x * x + y * y, 0.5), polarAngle(x, y, guard)};
}

// Radius and angle to (x, y); an angle of exactly 0 is taken as the guard.
[[nodiscard]] inline Rectangular toRectangular(double r, double theta, double guard) noexcept {
  if (theta == 0.0) theta = guard;
  return {std::cos(theta) * r, std::sin(theta) * r};
}

// The x of toRectangular alone, for a vector whose y nothing reads: a cosine
// without its sine.
[[nodiscard]] inline double rectangularX(double r, double theta, double guard) noexcept {
  if (theta == 0.0) theta = guard;
  return std::cos(theta) * r;
}

}  // namespace velorin::maths
