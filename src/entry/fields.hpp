#pragma once

#include <cstddef>
#include <string_view>

#include "houses/house_system.hpp"

// The rules of the eleven answers of the entry form, one pure function per
// field: the answer as typed in, the verdict, the converted value and the echo
// out. No console, no allocation.
namespace velorin::entry {

// The hints of row 18 and the defaults and limits of the rules below, field
// by field. An empty answer stands for the default text; the hint of a field
// whose default is announced names it.
inline constexpr std::string_view kNameHint =
    "                                                            ";

inline constexpr std::string_view kDateHint = "Format: dd.mm.yyyy";
inline constexpr double kFirstYear = 1800.0;
inline constexpr double kLastYear = 2099.0;

inline constexpr std::string_view kTimeHint = "Format: hh.mm     ";
inline constexpr std::string_view kTimeDefault = "12.00";

inline constexpr std::string_view kTimeZoneHint =
    "Format: hh.mm                                      default 3.00";
inline constexpr std::string_view kTimeZoneDefault = "3";
inline constexpr double kTimeZoneLimitHours = 12.0;

inline constexpr std::string_view kDaylightSavingHint =
    "Format: hh.mm                                      default 0.00";

inline constexpr std::string_view kPlaceHint =
    "                                                               ";

inline constexpr std::string_view kLongitudeHint =
    "Format: dd.mm                                                  ";
inline constexpr std::string_view kLongitudeDefault = "5.00";
inline constexpr double kLongitudeLimitDegrees = 180.0;

inline constexpr std::string_view kLatitudeHint =
    "Format: dd.mm                                                  ";
inline constexpr std::string_view kLatitudeDefault = "52.00";
inline constexpr double kLatitudeLimitDegrees = 67.0;

inline constexpr std::string_view kHouseSystemHint =
    "p:placidus  k:koch  e:equal houses                    default p";
inline constexpr std::string_view kHouseSystemDefault = "p";

inline constexpr std::string_view kOutputModeHint =
    "s:screen  p:print                                     default s";
inline constexpr std::string_view kOutputModeDefault = "s";

inline constexpr std::string_view kDataCorrectHint =
    "y:yes  n:no                                           default y";

// The verdict on one answer.
template <typename Value>
struct FieldResult {
  bool accepted = false;
  Value value{};            // meaningful only when accepted
  std::string_view echo{};  // written over the typed answer; empty: it stays as typed
};

// The recorded text of a text-keeping field: the echo when the answer was
// replaced, else the answer as typed.
[[nodiscard]] constexpr std::string_view recordedText(std::string_view answer,
                                                      std::string_view echo) noexcept {
  return echo.empty() ? answer : echo;
}

// Characters of a UTF-8 text (code points; every one takes one column).
[[nodiscard]] std::size_t characterCount(std::string_view text) noexcept;

// Name: anything; an empty answer becomes "-". The value is the recorded text.
[[nodiscard]] FieldResult<std::string_view> parseName(std::string_view answer) noexcept;

struct CalendarDate {
  double day = 0;    // 1 to 31, within the month's length
  double month = 0;  // 1 to 12
  double year = 0;   // 1800 to 2099
};

// Date of birth, dd.mm.yyyy: 8 to 10 characters with exactly two "."; each part
// read by textToNumber (so "1 2.1.1950" is 12 January and "+1.+1.1950" is
// 1 January 1950); a real calendar day of the Gregorian years 1800 to 2099.
// A part that is no whole number is rejected: the day number counts whole
// days and months (within 10 characters no such part reaches the calendar
// range, the guard keeps that so).
[[nodiscard]] FieldResult<CalendarDate> parseDate(std::string_view answer) noexcept;

// Time of birth, hh.mm, 0 <= value < 24; empty gives "12.00". Value: decimal
// hours.
[[nodiscard]] FieldResult<double> parseTime(std::string_view answer) noexcept;

// Timezone east, hh.mm, -12 to 12 hours; empty gives "3". Value: decimal hours.
[[nodiscard]] FieldResult<double> parseTimeZone(std::string_view answer) noexcept;

// Daylight saving: any text worth 0 (empty, "0", "0.00", "abc") becomes "-"
// and 0 hours; otherwise hh.mm worth .3, 1, 1.3 or 2. Value: decimal hours
// (0, 0.5, 1, 1.5, 2).
[[nodiscard]] FieldResult<double> parseDaylightSaving(std::string_view answer) noexcept;

// Place of birth: anything; an empty answer becomes "-". The value is the
// recorded text.
[[nodiscard]] FieldResult<std::string_view> parsePlace(std::string_view answer) noexcept;

// Longitude east, dd.mm, at most 180 degrees either way; empty gives "5.00"
// only when the recorded place is "-". Value: decimal degrees, east positive.
[[nodiscard]] FieldResult<double> parseLongitude(std::string_view answer,
                                                 std::string_view placeText) noexcept;

// Latitude north, dd.mm, at most 67 degrees either way; empty gives "52.00"
// only when the recorded place is "-". Value: radians, north positive.
[[nodiscard]] FieldResult<double> parseLatitude(std::string_view answer,
                                                std::string_view placeText) noexcept;

// House system: empty, "P" or "p" gives placidus (echo "p"), "K" or "k"
// koch, "E" or "e" equal.
[[nodiscard]] FieldResult<houses::HouseSystem> parseHouseSystem(std::string_view answer) noexcept;

// Screen or print: empty (echo "s"), "S" or "s" gives kScreenMode, "P" or "p"
// kPrintMode.
[[nodiscard]] FieldResult<int> parseOutputMode(std::string_view answer) noexcept;

// Data correct: an empty answer, "Y" or "y" confirms; anything else starts over.
[[nodiscard]] bool confirmsData(std::string_view answer) noexcept;

}  // namespace velorin::entry
