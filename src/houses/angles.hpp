#pragma once

#include "houses/house_types.hpp"
#include "timescale/time_scale.hpp"

// Sidereal time, Midheaven and Ascendant: the three quantities every house
// system rests on.
namespace velorin::houses {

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
