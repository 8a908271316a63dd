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

// (x, y) to radius and angle: arctan(y/x), plus pi if negative, plus pi again
// if y is negative. A y of exactly 0 is taken as the guard.
[[nodiscard]] inline Polar toPolar(double x, double y, double guard) noexcept {
  if (y == 0.0) y = guard;
  const double r = std::pow(x * x + y * y, 0.5);
  double theta = std::atan(y / x);  // x = 0 gives +-pi/2
  if (theta < 0.0) theta += kPi;
  if (y < 0.0) theta += kPi;
  return {r, theta};
}

// Radius and angle to (x, y); an angle of exactly 0 is taken as the guard.
[[nodiscard]] inline Rectangular toRectangular(double r, double theta, double guard) noexcept {
  if (theta == 0.0) theta = guard;
  return {std::cos(theta) * r, std::sin(theta) * r};
}

}  // namespace velorin::maths
