#pragma once

#include <string>

#include "places/resolver.hpp"

namespace velorin::support {

// Universal time of a local time to the minute, as "hh.mm" of the same day
// (or of the day before or after, marked "-1" or "+1").
inline std::string universalTime(const places::LocalTime& local,
                                 const places::ZoneReading& reading) {
  int minutes = local.hour * 60 + local.minute - reading.offsetMinutes;
  std::string day;
  if (minutes < 0) {
    minutes += 1440;
    day = " -1";
  } else if (minutes >= 1440) {
    minutes -= 1440;
    day = " +1";
  }
  const int hours = minutes / 60;
  const int rest = minutes % 60;
  return std::to_string(hours / 10) + std::to_string(hours % 10) + "." + std::to_string(rest / 10) +
         std::to_string(rest % 10) + day;
}

}  // namespace velorin::support
