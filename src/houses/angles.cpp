#include "houses/angles.hpp"

#include <cmath>

#include "houses/house_constants.hpp"
#include "maths/angle_math.hpp"
#include "maths/polar.hpp"
#include "maths/units.hpp"

namespace velorin::houses {

using maths::degToRad;
using maths::kPi;
using maths::radToDeg;
using maths::reduceModulo;
using maths::toPolar;
using maths::toRectangular;

namespace {

// eclipticLongitudeOf with the cosine and sine of the right ascension given:
// the direction (x, y) of toRectangular(1, right ascension).
double eclipticLongitudeOfDirection(const maths::Rectangular& direction, double declination,
                                    double obliquity) noexcept {
  // cos and sin of the declination; the sine is the equatorial z
  const maths::Rectangular cs = toRectangular(1.0, declination, kHousesGuard);
  // equatorial x and y: the products of toRectangular(cos declination, right
  // ascension), since the unit direction holds cos and sin times 1 exactly
  const maths::Rectangular xy{direction.x * cs.x, direction.y * cs.x};
  // the projection on the plane perpendicular to the equinox direction
  maths::Polar yz = toPolar(xy.y, cs.y, kHousesGuard);
  yz.theta = yz.theta - obliquity;
  // ecliptic y and z; z, the sine of the ecliptic latitude, is not needed
  const maths::Rectangular ecliptic = toRectangular(yz.r, yz.theta, kHousesGuard);
  return maths::polarAngle(xy.x, ecliptic.x, kHousesGuard);
}

}  // namespace

Angles computeAngles(const timescale::TimeScale& time, double longitudeEast,
                     double latitudeNorth) noexcept {
  const double t = time.centuries;
  const double epsilon = time.obliquity;
  Angles angles;

  // Greenwich sidereal time in hours; T already holds the time of day, so the
  // universal time added once supplies the sidereal rate.
  const double greenwichHours =
      (2400.0513 * t + 6.6460656) + t * (t * kSiderealRate) + time.universalTime;
  const double localDegrees =
      reduceModulo(greenwichHours * maths::kDegreesPerHour + longitudeEast, maths::kDegreesPerTurn);
  angles.siderealTime = degToRad(localDegrees);
  // cosine and sine of the sidereal time, for the Midheaven and the Ascendant
  const maths::Rectangular meridian = toRectangular(1.0, angles.siderealTime, kHousesGuard);

  // Midheaven: tan(lambda) = tan(sidereal time) / cos(obliquity), in the
  // quadrant of the sidereal time.
  const double mc = maths::polarAngle(meridian.x * std::cos(-epsilon), meridian.y, kHousesGuard);
  angles.midheaven = reduceModulo(radToDeg(mc), 360.0);

  // Ascendant: the rising intersection of ecliptic and horizon lies 90 degrees
  // after the zenith's ecliptic longitude.
  const double zenith = eclipticLongitudeOfDirection(meridian, latitudeNorth, epsilon);
  angles.ascendant = reduceModulo(radToDeg(zenith + kPi / 2.0), 360.0);
  return angles;
}

double eclipticLongitudeOf(double rightAscension, double declination, double obliquity) noexcept {
  return eclipticLongitudeOfDirection(toRectangular(1.0, rightAscension, kHousesGuard), declination,
                                      obliquity);
}

}  // namespace velorin::houses
