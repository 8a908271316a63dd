#pragma once

#include "maths/angle_math.hpp"
#include "timescale/time_scale.hpp"

// The instant the time scale counts from, for the tests of the angles and the
// houses, which need a sidereal time and an obliquity and nothing else of a
// birth.
namespace velorin::support {

// Obliquity of the ecliptic at the epoch, radians (23.452294 degrees).
inline const double kEpochObliquity = maths::degToRad(23.452294);

// The time scale at the epoch: the day number of 31 December 1899 (2415020),
// no hours and no centuries, so the Greenwich sidereal time is its constant.
inline timescale::TimeScale epochTimeScale() {
  return timescale::TimeScale{2415020.0, 0.0, 0.0, kEpochObliquity};
}

// The longitude east, degrees, whose local sidereal time at the epoch is
// `siderealDegrees` (the Greenwich sidereal time then is 6.6460656 hours).
inline double longitudeForSiderealTime(double siderealDegrees) {
  return siderealDegrees - 6.6460656 * 15.0;
}

}  // namespace velorin::support
