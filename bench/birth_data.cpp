/*
 * Supplies the benchmarks' births as text, as entry records or as lines typed on a console. Fixed
 * and drawn births share one path: BirthDraw::next formats its random numbers as form text, and
 * makeRecord hands that text to the entry stage just as it does for the fixed table. typeAnswers
 * takes the other path and puts the text on the virtual console for a whole program run.
 */
#include "birth_data.hpp"

#include <cstdio>
#include <string>

#include "entry/answers.hpp"

namespace velorin::bench {

namespace {

// clang-format off
// Date, local time, zone east, daylight saving (hh.mm), longitude east, latitude north (dd.mm).
static constexpr BirthAnswers kAnswers[] = {
    {"22.06.2083", "15.00",   "5.00", "1.00",  "-98.56",  "-9.00"},
    {"22.03.2054", "19.33",  "12.00", "0.00",   "46.15",  "51.59"},
    {"29.06.1998",  "5.09",  "-8.00", "0.00",  "-43.27",   "7.35"},
    {"04.03.1982", "11.37",  "11.00", "0.00",  "-84.17",  "55.22"},
    {"30.11.2026", "16.15",  "-6.00", "0.00", "-113.57",   "8.47"},
    {"28.03.1879",  "0.26",  "-3.00", "1.00",  "-28.25",  "51.19"},
    {"15.12.1894",  "9.40",  "-2.00", "0.00",   "15.01", "-20.36"},
    {"04.06.1893", "15.16",   "7.30", "0.00",   "70.58", "-54.03"},
    {"28.01.1924", "19.37",  "-2.00", "0.00", "-110.02", "-14.08"},
    {"13.10.1994", "11.14",  "-8.00", "0.00",  "150.58",  "59.29"},
    {"25.03.1912", "21.56",  "-8.00", "0.00",   "20.08",  "-9.36"},
    {"10.11.1976",  "2.00",  "-6.00", "1.00",   "42.12",  "57.27"},
    {"20.07.1810", "22.48",   "7.00", "0.00",  "131.33", "-15.16"},
    {"28.05.1858",  "2.28",   "3.00", "1.00",  "-22.00",  "58.14"},
    {"22.01.2093", "23.26",   "3.00", "0.00",  "-51.03",  "-1.36"},
    {"15.07.1995",  "1.02",  "-7.00", "0.00", "-101.24",  "58.13"},
    {"22.12.2050", "12.39", "-11.00", "1.00",   "50.55",  "18.04"},
    {"08.10.2043",  "8.33",   "7.30", "0.00",   "-7.16",  "59.58"},
    {"09.07.2099",  "6.14",  "-8.00", "1.00",   "-7.45", "-27.50"},
    {"19.03.1869",  "1.58",   "0.00", "0.00",   "67.17", "-57.27"},
    {"27.12.2090", "21.34",   "8.00", "2.00",   "99.21", "-28.00"},
    {"08.06.2037",  "9.01",   "7.00", "1.00", "-114.46", "-58.10"},
    {"29.07.1917",  "9.31",   "1.00", "0.00",    "6.38", "-14.01"},
    {"29.08.2071",  "6.39", "-11.00", "0.00", "-121.50", "-50.02"},
    {"23.09.2070",  "5.31",   "9.00", "1.00",  "-42.56", "-24.04"},
    {"16.01.2072",  "4.24",  "-6.00", "1.00",  "-64.30", "-53.16"},
    {"30.11.2028",  "7.26",  "-6.30", "0.00",  "155.51",   "0.11"},
    {"04.11.1920", "23.10",  "-4.30", "1.00",   "96.44", "-56.11"},
    {"02.06.1884", "22.41",  "-5.00", "0.00",  "-63.52",  "-5.14"},
    {"26.10.2096",  "8.39",  "-6.00", "1.00", "-130.36", "-54.49"},
    {"01.01.1800",  "0.00",   "0.00", "0.00",    "0.00",  "66.00"},
    {"31.12.2099", "23.59",  "12.00", "2.00",  "180.00", "-66.00"},
};
// clang-format on

// "h.mm" or "-h.mm" of whole units and minutes.
[[nodiscard]] std::string unitsAndMinutes(bool negative, int units, int minutes) {
  // The sign comes from the flag because zero units cannot carry it: true, 0, 30 gives "-0.30".
  char text[16];
  std::snprintf(text, sizeof text, "%s%d.%02d", negative ? "-" : "", units, minutes);
  return text;
}

// Months count from 1. The leap rule holds for 1800 to 2099 only, where 1800 and 1900 are the
// century years without a leap day and 2000 has one.
[[nodiscard]] int daysInMonth(int month, int year) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && year != 1800 && year != 1900;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

// Each below() moves the engine on, so adding, removing or reordering a draw changes the births a
// seed gives from there on.
entry::BirthRecord BirthDraw::next(houses::HouseSystem houseSystem, int outputMode) {
  const int year = 1800 + below(300);
  const int month = 1 + below(12);
  // Drawn after month and year, which set its bound.
  const int day = 1 + below(daysInMonth(month, year));
  char date[16];
  std::snprintf(date, sizeof date, "%02d.%02d.%04d", day, month, year);
  const int hour = below(24);
  const int minute = below(60);
  // 0 to 48 becomes -24 to 24 half hours, the zones -12.00 to 12.00.
  const int zoneHalfHours = below(49) - 24;
  const int daylightHalfHours = below(5);
  const int longitudeDegrees = below(181);
  // At 180 degrees the minutes are zero and no draw is made, so 180.00 is never passed; latitude
  // does the same at 66.
  const int longitudeMinutes = longitudeDegrees == 180 ? 0 : below(60);
  const bool west = below(2) == 1;
  const int latitudeDegrees = below(67);
  const int latitudeMinutes = latitudeDegrees == 66 ? 0 : below(60);
  const bool south = below(2) == 1;

  const std::string time = unitsAndMinutes(false, hour, minute);
  // The sign is taken off first, as -13 % 2 is -1 in C++: -13 half hours become 13 steps, then 6
  // units and 30 minutes, "-6.30".
  const int zoneSteps = zoneHalfHours < 0 ? -zoneHalfHours : zoneHalfHours;
  const std::string zone = unitsAndMinutes(zoneHalfHours < 0, zoneSteps / 2, 30 * (zoneSteps % 2));
  const std::string daylight =
      unitsAndMinutes(false, daylightHalfHours / 2, 30 * (daylightHalfHours % 2));
  const std::string longitude = unitsAndMinutes(west, longitudeDegrees, longitudeMinutes);
  const std::string latitude = unitsAndMinutes(south, latitudeDegrees, latitudeMinutes);
  // BirthAnswers holds bare pointers, so the strings above are named locals that outlive the
  // makeRecord call.
  const BirthAnswers answers{
      date, time.c_str(), zone.c_str(), daylight.c_str(), longitude.c_str(), latitude.c_str()};
  return makeRecord(answers, houseSystem, outputMode);
}

std::span<const BirthAnswers> birthAnswers() noexcept { return kAnswers; }

entry::BirthRecord makeRecord(const BirthAnswers& answers, houses::HouseSystem houseSystem,
                              int outputMode) {
  // Any system other than Placidus and Koch is answered with "e", and below any mode other than
  // print with "s".
  const char* system = houseSystem == houses::HouseSystem::placidus ? "p"
                       : houseSystem == houses::HouseSystem::koch   ? "k"
                                                                    : "e";
  const char* output = outputMode == entry::kPrintMode ? "p" : "s";
  const entry::TypedAnswers typed{"Benchmark",
                                  answers.date,
                                  answers.time,
                                  answers.zone,
                                  answers.daylightSaving,
                                  "Somewhere",
                                  answers.longitudeEast,
                                  answers.latitudeNorth,
                                  system,
                                  output};
  // Unwrapped without a test, so the answers have to be ones that recordOf accepts.
  return entry::recordOf(typed).value();
}

// The lines must keep the order in which the form asks. The key for the closing prompt is left to
// the caller, who types it after each birth: n to end, y for another cycle.
void typeAnswers(console::VirtualConsole& console, const BirthAnswers& answers) {
  console.typeLine("Benchmark");
  console.typeLine(answers.date);
  console.typeLine(answers.time);
  console.typeLine(answers.zone);
  console.typeLine(answers.daylightSaving);
  console.typeLine("Somewhere");
  console.typeLine(answers.longitudeEast);
  console.typeLine(answers.latitudeNorth);
  console.typeLine("p");
  console.typeLine("p");
  console.typeLine("");
}

// Without a default case a compiler can warn of an enumerator left out; equal breaks to the last
// return, so every path yields a name.
const char* houseSystemName(houses::HouseSystem houseSystem) noexcept {
  switch (houseSystem) {
    case houses::HouseSystem::placidus:
      return "placidus";
    case houses::HouseSystem::koch:
      return "koch";
    case houses::HouseSystem::equal:
      break;
  }
  return "equal";
}

}  // namespace velorin::bench
