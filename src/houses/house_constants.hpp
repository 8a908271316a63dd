#pragma once

// The constants of the house computations. Those held in single precision are
// stored as the exact single value, widened.
namespace velorin::houses {

// Houses of every system, numbered 1 to 12 from the Ascendant.
inline constexpr int kHouseCount = 12;

// Guard of the house computations: 1.7453E-09 radians (1E-07 degree) held in
// single precision; it replaces an exact zero in the polar conversions.
inline constexpr double kHousesGuard = static_cast<double>(1.7453E-09f);

// Times the Placidus semi-arc step is iterated; there is no convergence test.
inline constexpr int kPlacidusIterations = 10;

// Quadratic term of the Greenwich sidereal time, hours per century squared,
// held in single precision.
inline constexpr double kSiderealRate = static_cast<double>(0.0000258f);

}  // namespace velorin::houses
