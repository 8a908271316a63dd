/*
 * Moves a longitude's hours by whole days towards the database's mean time: 120 degrees east with
 * -960 minutes gives 8 - 24 = -16, still kept.
 */
#include "places/local_mean_time.hpp"

#include <cmath>

namespace velorin::places {

double localMeanTimeHours(double longitudeEast, int databaseMinutes) noexcept {
  constexpr double kLargestOffsetHours = 16.0;
  const double fromLongitude = longitudeEast / 15.0;
  const double days = std::round((databaseMinutes / 60.0 - fromLongitude) / 24.0);
  const double onTheCalendar = fromLongitude + 24.0 * days;
  return std::fabs(onTheCalendar) <= kLargestOffsetHours ? onTheCalendar : fromLongitude;
}

}  // namespace velorin::places
