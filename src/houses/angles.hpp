#pragma once

#include "timescale/time_scale.hpp"

// Sidereal time, Midheaven and Ascendant: the three quantities every house
// system rests on.
namespace velorin::houses {

// Sidereal time, Midheaven and Ascendant of the birth instant and place.
struct Angles {
  double siderealTime = 0;  // radians, 0 <= value < 2 pi: right ascension of the meridian
  double midheaven = 0;     // degrees, 0 <= value < 360
  double ascendant = 0;     // degrees, 0 <= value < 360
};

// The local sidereal time of the birth instant as the right ascension of the
// meridian, the ecliptic longitude of the Midheaven, and the Ascendant as the
// zenith's ecliptic longitude plus 90 degrees.
// Reads time.centuries, time.universalTime (hours, not reduced) and
// time.obliquity (radians); longitudeEast in degrees east, latitudeNorth in
// radians north. At polar latitudes computeCusps may give the chart another
// Ascendant.
[[nodiscard]] Angles computeAngles(const timescale::TimeScale& time, double longitudeEast,
                                   double latitudeNorth) noexcept;

// Ecliptic longitude, radians in [0, 2 pi), of the point with the given right
// ascension and declination (radians), rotating about the equinox direction by
// the obliquity (radians).
[[nodiscard]] double eclipticLongitudeOf(double rightAscension, double declination,
                                         double obliquity) noexcept;

}  // namespace velorin::houses
