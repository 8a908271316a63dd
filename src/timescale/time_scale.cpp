/*
 * Turns the birth date and clock time into a day number first, from which the centuries and then
 * the obliquity follow.
 */
#include "timescale/time_scale.hpp"

#include <cmath>

#include "maths/angle_math.hpp"
#include "maths/units.hpp"

namespace velorin::timescale {
using maths::degToRad;

TimeScale computeTimeScale(const BirthInstant& birth) noexcept {
  TimeScale t;
  // months counted from March of the year -4800
  const double a = 12.0 * birth.year + 57600.0 + (birth.month - 3.0);
  const double b = std::floor(((a - 12.0 * std::floor(a / 12.0)) * 2.0 + 7.0 + 365.0 * a) / 12.0) +
                   birth.day + std::floor(a / 48.0) - 32083.0;
  // Trades Julian leap years for Gregorian ones: 1 January 2000 has a = 81598 and gives 2451545.
  t.dayNumber = b + std::floor(a / 4800.0) - std::floor(a / 1200.0) + 38.0;
  t.universalTime = birth.localTimeHours - birth.timeZoneHours - birth.daylightSavingHours;
  // A day number belongs to noon, hence the half day off for hours counted from midnight.
  t.centuries =
      (t.dayNumber - maths::kEpochJulianDay + t.universalTime / maths::kHoursPerDay - 0.5) /
      maths::kDaysPerJulianCentury;
  t.obliquity = degToRad(23.452294 - kObliquityRate * t.centuries);
  return t;
}

}  // namespace velorin::timescale
