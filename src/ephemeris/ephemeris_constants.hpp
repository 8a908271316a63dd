#pragma once

// The constants of the ephemeris theory. Those held in single precision are
// stored as the exact single value, widened.
namespace velorin::ephemeris {

// The polar conversions' stand-in for an exact zero: 1.7E-09 held in single
// precision.
inline constexpr double kEphemerisGuard = static_cast<double>(1.7E-09f);

// Mean-motion constant k, radians per day for unit distance (single precision).
inline constexpr double kMeanMotionPerDay = static_cast<double>(0.01720209f);

// Light time per unit distance in days, for the motion correction (single precision).
inline constexpr double kLightDaysPerUnit = static_cast<double>(0.0057683f);

// Above this angle (radians) a latitude angle counts as southern (single precision).
inline constexpr double kSouthernLatitudeFrom = static_cast<double>(0.35f);

// Times Kepler's equation is iterated; there is no convergence test.
inline constexpr int kKeplerIterations = 5;

// Degrees-and-minutes factor of the lunar phase (single precision).
inline constexpr double kPhaseMinutesFactor = static_cast<double>(0.6f);

}  // namespace velorin::ephemeris
