#include "places/local_mean_time.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velorin::places {
namespace {

// Local mean time keeps the calendar of the database's own mean time: a day
// off longitude/15 where the place kept the calendar across the date line,
// longitude/15 itself everywhere else.
TEST(LocalMeanTime, KeepsTheCalendarTheDatabaseKept) {
  const struct {
    const char* place;
    double longitudeEast;  // degrees
    int databaseMinutes;   // the database's local mean time, east positive
    double hours;          // the offset the chart uses
  } kCases[] = {
      // Manila and Guam kept the calendar of the Americas until 1844
      {"Manila 1840", 120.98, -956, 120.98 / 15 - 24},
      {"Guam 1840", 144.75, -861, 144.75 / 15 - 24},
      // Alaska kept Asia's until 1867, and the Americas' after
      {"Sitka 1860", -135.33, 899, -135.33 / 15 + 24},
      {"Juneau 1860", -134.42, 902, -134.42 / 15 + 24},
      {"Sitka 1880", -135.33, -541, -135.33 / 15},
      // the calendar of the longitude: its mean time, even where the
      // database's is of another town of the zone
      {"London 1840", -0.1257, -1, -0.1257 / 15},
      {"Manchester 1840, the zone's time of London", -2.2374, -1, -2.2374 / 15},
      {"Kiritimati 1900", -157.4, -629, -157.4 / 15},
      // damaged data never take the offset beyond 16 hours
      {"a mean time two days off", 0.0, 3000, 0.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.place);
    EXPECT_NEAR(localMeanTimeHours(c.longitudeEast, c.databaseMinutes), c.hours, 1e-12);
  }
}

}  // namespace
}  // namespace velorin::places
