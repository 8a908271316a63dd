#pragma once

// Calendar and time scale: the one time argument of every astronomical
// computation, derived from the confirmed birth data.
namespace velorin::timescale {

// The converted birth date and times of the form (reads only these).
struct BirthInstant {
  double day = 0;                  // 1 to 31
  double month = 0;                // 1 to 12
  double year = 0;                 // 1800 to 2099
  double localTimeHours = 0;       // decimal hours, 0 <= value < 24
  double timeZoneHours = 0;        // east of Greenwich, -16 to 16
  double daylightSavingHours = 0;  // 0, 0.5, 1, 1.5 or 2
};

struct TimeScale {
  double dayNumber = 0;      // Julian Day Number of the date as entered (an integer value)
  double universalTime = 0;  // hours; may lie below 0 or at or above 24
  double centuries = 0;      // Julian centuries from JD 2415020.0 to the birth instant
  double obliquity = 0;      // obliquity of the ecliptic, radians
};

// Obliquity rate in degrees per century, held in single precision.
inline constexpr double kObliquityRate = static_cast<double>(0.0130125f);

// Day number, universal time, centuries and obliquity of the birth instant.
// The date is never shifted: universalTime carries any crossing of midnight.
// Notes:
//   1. The day number is that of the Gregorian calendar for every date; the
//      date is not checked here (the entry form does that), and a day beyond
//      the month's length simply runs on into the next month.
//   2. universalTime = local time - zone - daylight saving, in hours; with the
//      form's limits it lies from -18 up to (not including) 40.
//   3. centuries count from kEpochJulianDay (1899 December 31, 12 h) in
//      Julian centuries of kDaysPerJulianCentury days; negative before it.
[[nodiscard]] TimeScale computeTimeScale(const BirthInstant& birth) noexcept;

}  // namespace velorin::timescale
