#pragma once

#include <array>

#include "text/text.hpp"

namespace velorin::houses {

enum class HouseSystem : int { placidus = 1, koch = 2, equal = 3 };

// Guard of the house computations: 1.7453E-09 radians (1E-07 degree) held in
// single precision; it replaces an exact zero in the polar conversions.
inline constexpr double kHousesGuard = static_cast<double>(1.7453E-09f);

// Times the Placidus semi-arc step is iterated; there is no convergence test.
inline constexpr int kPlacidusIterations = 10;

// Quadratic term of the Greenwich sidereal time, hours per century squared,
// held in single precision.
inline constexpr double kSiderealRate = static_cast<double>(0.0000258f);

// Sidereal time, Midheaven and Ascendant of the birth instant and place.
struct Angles {
  double siderealTime = 0;  // radians, 0 <= value < 2 pi: right ascension of the meridian
  double midheaven = 0;     // degrees, 0 <= value < 360
  double ascendant = 0;     // degrees, 0 <= value < 360
};

// The twelve cusps of the chosen system. Slot 13 repeats cusp 1 for the
// house placement; slot 0 is unused.
struct Cusps {
  std::array<double, 14> cusp{};                   // degrees, 0 <= value < 360
  std::array<text::AngleLongText, 13> cuspText{};  // sign-mode texts, 18 characters
  // The quadrant system has no value, or no ordered houses, at this
  // latitude; the cusps are Porphyry cusps instead.
  bool porphyryFallback = false;
};

}  // namespace velorin::houses
