// The zone module's functions: the time-zone database of this module's
// process-wide copy behind the C boundary. Nothing of C++ leaves a function:
// every exception ends in it as a "no".
#include "places/zone_module.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "places/resolver.hpp"
#include "zones/zone_database.hpp"

namespace {

using velorin::places::ClockCase;

// Read at the first question and then kept, as in the program.
const velorin::zones::ZoneDatabase& database() {
  static const velorin::zones::ZoneDatabase zones;
  return zones;
}

// What fits of the text into the caller's buffer.
void give(std::string_view text, char* buffer, size_t capacity) {
  if (buffer != nullptr) std::memcpy(buffer, text.data(), std::min(capacity, text.size()));
}

int clockCaseNumber(ClockCase clockCase) {
  switch (clockCase) {
    case ClockCase::kOrdinary:
      break;
    case ClockCase::kLocalMeanTime:
      return VELORIN_ZONES_LOCAL_MEAN_TIME;
    case ClockCase::kSkipped:
      return VELORIN_ZONES_SKIPPED;
    case ClockCase::kRepeated:
      return VELORIN_ZONES_REPEATED;
  }
  return VELORIN_ZONES_ORDINARY;
}

}  // namespace

extern "C" {

int velorin_zones_interface(void) { return VELORIN_ZONES_INTERFACE; }

int velorin_zones_spelled(const char* name, size_t name_length, char* spelled, size_t capacity,
                          size_t* length) {
  if ((name == nullptr && name_length != 0) || length == nullptr) return 0;
  try {
    const auto found = database().spelled(std::string_view(name, name_length));
    if (!found) return 0;
    give(*found, spelled, capacity);
    *length = found->size();
    return 1;
  } catch (...) {
    return 0;
  }
}

int velorin_zones_read(const char* zone, size_t zone_length,
                       const struct velorin_zones_local_time* local,
                       struct velorin_zones_reading* reading, char* abbreviation, size_t capacity) {
  if ((zone == nullptr && zone_length != 0) || local == nullptr || reading == nullptr) return 0;
  try {
    const auto found =
        database().read(std::string_view(zone, zone_length),
                        {local->year, local->month, local->day, local->hour, local->minute});
    if (!found) return 0;
    give(found->abbreviation, abbreviation, capacity);
    reading->offset_minutes = found->offsetMinutes;
    reading->summer_minutes = found->summerMinutes;
    reading->clock_case = clockCaseNumber(found->clockCase);
    reading->abbreviation_length = found->abbreviation.size();
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
