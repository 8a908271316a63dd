#pragma once

#include <string>
#include <vector>

#include "houses/house_system.hpp"
#include "timescale/time_scale.hpp"

namespace velorin::entry {

// The output modes of a horoscope: kPrintMode sends the report to the printer
// too; every other value, kScreenMode among them, shows it on the screen only.
inline constexpr int kScreenMode = 3;
inline constexpr int kPrintMode = 4;

// The answers of the entry form: the texts as later echoed in the report and
// the numbers converted from them.
struct BirthRecord {
  std::string nameText;            // as typed; "-" for an empty answer
  std::string dateText;            // as typed, 8 to 10 characters, two "."
  std::string timeText;            // as typed; "12.00" for an empty answer
  std::string timeZoneText;        // as typed; "3" for an empty answer
  std::string daylightSavingText;  // as typed; "-" when its value is 0
  std::string placeText;           // as typed; "-" for an empty answer
  std::string longitudeEastText;   // as typed, or "5.00"
  std::string latitudeNorthText;   // as typed, or "52.00"

  double day = 0;                  // 1 to 31, within the month's length
  double month = 0;                // 1 to 12
  double year = 0;                 // 1800 to 2099
  double localTimeHours = 0;       // decimal hours, 0 <= value < 24
  double timeZoneHours = 0;        // east of Greenwich, decimal hours: -12 to 12 typed, within
                                   // -16 to 16 named (Kiritimati +14, Chatham +12.75, Manila's
                                   // mean time before 1844 -15.93)
  double daylightSavingHours = 0;  // 0, 0.5, 1, 1.5 or 2
  double longitudeEast = 0;        // decimal degrees, east positive, -180 to 180
  double latitudeNorth = 0;        // radians, north positive, at most 67 degrees either way
  houses::HouseSystem houseSystem = houses::HouseSystem::placidus;  // as the form answered
  int outputMode = 0;  // kScreenMode or kPrintMode (4 is print, anything else screen)

  // What the names given for the zone and the place resolved to, one line of
  // at most 79 characters each, shown below the form and in the report's
  // Input section; empty when every answer was a number.
  std::vector<std::string> nameNotes;
};

// Whether the report of a record also goes to the printer.
[[nodiscard]] constexpr bool printsReport(const BirthRecord& record) noexcept {
  return record.outputMode == kPrintMode;
}

// The date and times of a confirmed record, as the time scale reads them.
[[nodiscard]] inline timescale::BirthInstant birthInstant(const BirthRecord& record) noexcept {
  return timescale::BirthInstant{record.day,           record.month,
                                 record.year,          record.localTimeHours,
                                 record.timeZoneHours, record.daylightSavingHours};
}

}  // namespace velorin::entry
