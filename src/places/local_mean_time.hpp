#pragma once

#include <cmath>

namespace velorin::places {

// The offset of local mean time at a longitude, in hours east of Greenwich,
// on the calendar the zone's database kept there: longitude/15 plus the whole
// days by which the database's own mean time (databaseMinutes, east positive)
// lies from it. Manila kept the calendar of the Americas until 1844, a day
// behind its longitude's, and Alaska kept Asia's until 1867. The result lies
// within 16 hours of Greenwich: a day that would take it further is not
// added (damaged data), and longitude/15 is kept.
[[nodiscard]] inline double localMeanTimeHours(double longitudeEast, int databaseMinutes) noexcept {
  constexpr double kLargestOffsetHours = 16.0;
  const double fromLongitude = longitudeEast / 15.0;
  const double days = std::round((databaseMinutes / 60.0 - fromLongitude) / 24.0);
  const double onTheCalendar = fromLongitude + 24.0 * days;
  return std::fabs(onTheCalendar) <= kLargestOffsetHours ? onTheCalendar : fromLongitude;
}

}  // namespace velorin::places
