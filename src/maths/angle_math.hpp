#pragma once

#include <cmath>

// The small angle and number functions every computation shares. Their exact
// formulas and order of operations are part of the results: the sign of a
// reduced negative angle, the direction halves round to and the quadrant of the
// arccosine of a negative number all reach the printed texts.
namespace velorin::maths {

// The system's own pi, eleven significant digits; every conversion between
// degrees and radians uses it instead of the full-precision value.
inline constexpr double kPi = 3.1415926536;

// Degrees to radians: pi * x / 180.
[[nodiscard]] inline double degToRad(double x) noexcept { return kPi * x / 180.0; }

// Radians to degrees: 180 * x / pi.
[[nodiscard]] inline double radToDeg(double x) noexcept { return 180.0 * x / kPi; }

// Sine of an angle in degrees: sin(degToRad(x)).
[[nodiscard]] inline double sinDeg(double x) noexcept { return std::sin(degToRad(x)); }

// Radians to hours, 15 degrees to the hour: x * 180 / (pi * 15). Not
// reduced: a negative angle gives negative hours, 2 pi gives 24.
[[nodiscard]] inline double radToHours(double x) noexcept { return x * 180.0 / (kPi * 15.0); }

// hh.mm (or dd.mm) to decimal hours (degrees): the two decimals after the point
// are minutes; the sign is taken off before and put back after.
// Notes:
//   1. Minutes are not checked: 1.75 gives 2.25 (75 minutes). The entry form
//      rejects such texts before they get here.
//   2. Digits past the second decimal are fractions of a minute: 1.305 is
//      1 hour 30.5 minutes.
//   3. -0.0 gives 0 (the sign of zero is 0).
[[nodiscard]] inline double hhmmToHours(double x) noexcept {
  const double s = x < 0.0 ? -1.0 : (x > 0.0 ? 1.0 : 0.0);
  const double a = std::fabs(x);
  const double whole = std::floor(a);
  return s * (whole + (a - whole) * 100.0 / 60.0);
}

// x - floor(x / m) * m: for m > 0 a value from 0 up to m (m itself only when a
// tiny negative x rounds m + x to m).
[[nodiscard]] inline double reduceModulo(double x, double m) noexcept {
  return x - std::floor(x / m) * m;
}

// floor(x * 100 + 0.5) / 100: halves round toward larger values.
[[nodiscard]] inline double roundTo2(double x) noexcept {
  return std::floor(x * 100.0 + 0.5) / 100.0;
}

// Arguments that leave [-1, 1] only through rounding are taken as the bound.
// A caller that can meet a true domain error checks its argument first.
inline constexpr double kDomainSlack = 1e-12;

[[nodiscard]] inline double clampUnit(double x) noexcept {
  if (x > 1.0 && x <= 1.0 + kDomainSlack) return 1.0;
  if (x < -1.0 && x >= -1.0 - kDomainSlack) return -1.0;
  return x;
}

// True when x is a valid sine or cosine, allowing for rounding.
[[nodiscard]] inline bool isUnitArgument(double x) noexcept {
  return x >= -1.0 - kDomainSlack && x <= 1.0 + kDomainSlack;
}

// atan(x / sqrt(1 - x*x)): the principal arcsine in (-pi/2, pi/2); +-1 give
// +-pi/2 (the quotient is infinite). Callers pass only unit arguments.
[[nodiscard]] inline double arcSin(double x) noexcept {
  x = clampUnit(x);
  return std::atan(x / std::sqrt(1.0 - x * x));
}

// atan(sqrt(1 - x*x) / x): the principal arccosine for 0 < x <= 1, the
// principal arccosine minus pi for -1 <= x < 0 (callers add pi to a negative
// result), pi/2 for x = 0. Callers pass only unit arguments.
[[nodiscard]] inline double arcCos(double x) noexcept {
  x = clampUnit(x);
  return std::atan(std::sqrt(1.0 - x * x) / x);
}

}  // namespace velorin::maths
