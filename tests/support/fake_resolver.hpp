/*
 * Answers zone and place lookups from two small tables that the constructor fills and nothing
 * changes afterwards. A typed answer goes to zoneNamed, which tries the zone names first and then
 * falls back on placeNamed; the zone name that comes out is then given to readZone with a local
 * time to get the offset. The order of the rows is part of the data: readZone keeps the last row
 * that fits, placeNamed the first.
 */
#pragma once

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "places/resolver.hpp"

// A resolver of a few zones and places with the readings of the databases at
// the local times the tests ask, so the form's rules are tested without the
// system's databases.
namespace velorin::support {

// A place may name a zone without any row in the readings: "Tromsø" leads to Europe/Oslo, for
// which readZone gives nothing.
class FakeResolver final : public places::Resolver {
 public:
  // A zone's reading from a local time on (the latest one that began at or
  // before the asked time applies).
  struct Reading {
    // zoneNamed ignores letter case here but readZone does not, so the rows of one zone must all
    // spell it alike.
    std::string zone;
    // Inclusive: at exactly this minute the row already applies.
    places::LocalTime from;
    // Has no end of its own; it holds until the next row of the same zone begins, and the last row
    // holds for good. London in 1943 therefore still reads the row of 10 August 1941, 60 minutes.
    places::ZoneReading reading;
  };

  // The rows of one zone must stand in ascending local time, because readZone does not compare the
  // rows that fit with each other. A skipped or repeated hour is a row of its own, closed by the
  // next: in Berlin on 28 March 2021, 02:30 is kSkipped and 03:00 is ordinary summer time.
  FakeResolver() {
    using places::ClockCase;
    // clang-format off
    // Zone, from local time, offset and summer minutes, clock case, abbreviation.
    readings_ = {
        {"Europe/London",    {1800, 1, 1, 0, 0},   {-1, 0, ClockCase::kLocalMeanTime, "LMT"}},
        {"Europe/London",    {1847, 12, 1, 0, 1},  {0, 0, ClockCase::kOrdinary, "GMT"}},
        {"Europe/London",    {1940, 2, 25, 3, 0},  {60, 60, ClockCase::kOrdinary, "BST"}},
        {"Europe/London",    {1941, 5, 4, 3, 0},   {120, 120, ClockCase::kOrdinary, "BDST"}},
        {"Europe/London",    {1941, 8, 10, 2, 0},  {60, 60, ClockCase::kOrdinary, "BST"}},
        {"Europe/London",    {1945, 10, 7, 2, 0},  {0, 0, ClockCase::kOrdinary, "GMT"}},
        {"Europe/Amsterdam", {1937, 5, 22, 0, 0},  {80, 60, ClockCase::kOrdinary, "NST"}},
        {"Europe/Amsterdam", {1937, 10, 3, 0, 0},  {20, 0, ClockCase::kOrdinary, "AMT"}},
        {"Europe/Berlin",    {2021, 1, 1, 0, 0},   {60, 0, ClockCase::kOrdinary, "CET"}},
        {"Europe/Berlin",    {2021, 3, 28, 2, 0},  {60, 0, ClockCase::kSkipped, "CET"}},
        {"Europe/Berlin",    {2021, 3, 28, 3, 0},  {120, 60, ClockCase::kOrdinary, "CEST"}},
        {"Europe/Berlin",    {2021, 10, 31, 2, 0}, {120, 60, ClockCase::kRepeated, "CEST"}},
        {"Europe/Berlin",    {2021, 10, 31, 3, 0}, {60, 0, ClockCase::kOrdinary, "CET"}},
        {"Europe/Dublin",    {1971, 10, 31, 2, 0}, {0, -60, ClockCase::kOrdinary, "GMT"}},
        {"Africa/Accra",     {1940, 9, 1, 0, 0},   {20, 20, ClockCase::kOrdinary, "+0020"}},
        {"Asia/Kolkata",     {1945, 10, 15, 0, 0}, {330, 0, ClockCase::kOrdinary, "IST"}},
        {"Asia/Kathmandu",   {1986, 1, 1, 0, 15},  {345, 0, ClockCase::kOrdinary, "+0545"}},
        {"Pacific/Chatham",  {2020, 9, 27, 3, 45}, {825, 60, ClockCase::kOrdinary, "+1345"}},
        {"America/St_Johns", {2020, 3, 8, 3, 0},   {-150, 60, ClockCase::kOrdinary, "NDT"}},
        {"America/Toronto",  {2020, 3, 8, 3, 0},   {-240, 60, ClockCase::kOrdinary, "EDT"}},
        {"Europe/Zurich",    {1981, 3, 29, 3, 0},  {120, 60, ClockCase::kOrdinary, "CEST"}},
        {"Asia/Manila",      {1800, 1, 1, 0, 0},   {-956, 0, ClockCase::kLocalMeanTime, "LMT"}},
        {"America/Sitka",    {1800, 1, 1, 0, 0},   {899, 0, ClockCase::kLocalMeanTime, "LMT"}},
        {"Pacific/Kiritimati", {1995, 1, 1, 0, 0}, {840, 0, ClockCase::kOrdinary, "+14"}},
        {"Etc/GMT+12",       {1800, 1, 1, 0, 0},   {-720, 0, ClockCase::kOrdinary, "-12"}},
        {"America/Chicago",  {1961, 10, 29, 1, 0}, {-360, 0, ClockCase::kOrdinary, "CST"}},
        {"America/Chicago",  {1962, 4, 29, 3, 0},  {-300, 60, ClockCase::kOrdinary, "CDT"}},
        {"Europe/Paris",     {1945, 9, 16, 3, 0},  {60, 0, ClockCase::kOrdinary, "CET"}},
        {"Europe/Sarajevo",  {1945, 5, 14, 2, 0},  {60, 0, ClockCase::kOrdinary, "CET"}},
    };
    // Name, state, country, zone, longitude east and latitude north in
    // degrees, country code.
    places_ = {
        {"London",     "England",     "United Kingdom", "Europe/London",   -0.12574, 51.50853, "GB"},
        {"London",     "Ontario",     "Canada",         "America/Toronto", -81.23304, 42.98339, "CA"},
        {"Manchester", "England",     "United Kingdom", "Europe/London",   -2.23743, 53.48095, "GB"},
        {"Berlin",     "Berlin",      "Germany",        "Europe/Berlin",   13.41053, 52.52437, "DE"},
        {"Kolkata",    "West Bengal", "India",          "Asia/Kolkata",    88.36304, 22.56263, "IN"},
        {"Zürich",     "Zurich",      "Switzerland",    "Europe/Zurich",   8.55, 47.36667, "CH"},
        {"Tromsø",     "Troms",       "Norway",         "Europe/Oslo",     18.9553, 69.6492, "NO"},
        {"Paris",      "Île-de-France Region", "France", "Europe/Paris",   2.3488, 48.85341, "FR"},
        {"Paris",      "Texas",       "United States of America", "America/Chicago", -95.55551,
         33.66094, "US"},
        {"Utopia",     "",            "Nowhere",        "Europe/Damaged",  10.0, 50.0, ""},
        {"Stratford-upon-Avon", "England", "United Kingdom", "Europe/London", -1.70734, 52.19166,
         "GB"},
        {"Sarajevo",   "Federation of Bosnia and Herzegovina", "Bosnia and Herzegovina",
         "Europe/Sarajevo", 18.35644, 43.84864, "BA"},
    };
    // clang-format on
  }

  // A zone whose data cannot be read, as a damaged zone file.
  static constexpr std::string_view kDamagedZone = "Europe/Damaged";

  // The name returned is the table's spelling, not the typed one: "europe/london" gives
  // "Europe/London", which the exact comparison in readZone needs. Gives nothing if the answer is
  // neither a zone nor a place.
  [[nodiscard]] std::optional<places::ZoneName> zoneNamed(std::string_view answer) const override {
    for (const Reading& r : readings_) {
      if (sameLetters(r.zone, answer)) return places::ZoneName{r.zone, std::nullopt};
    }
    // This zone has no row in the readings, so the loop above cannot find it; it gets a name here
    // and readZone then gives no reading for it.
    if (sameLetters(kDamagedZone, answer)) return places::ZoneName{std::string(kDamagedZone), {}};
    // Comes last, so a zone name wins over a place name. "berlin" gives Europe/Berlin with the
    // place attached.
    if (std::optional<places::Place> place = placeNamed(answer)) {
      return places::ZoneName{place->zone, place};
    }
    return std::nullopt;
  }

  // The first place of its name, or the one of "name, state" or "name,
  // country"; letter case ignored; with the count of the places that fit.
  [[nodiscard]] std::optional<places::Place> placeNamed(std::string_view answer) const override {
    // Without a comma and space the position is npos, and substr then takes the whole answer as
    // the name. "Paris, Texas" splits into "Paris" and "Texas".
    const std::size_t comma = answer.find(", ");
    const std::string_view name = answer.substr(0, comma);
    const std::string_view within =
        comma == std::string_view::npos ? std::string_view() : answer.substr(comma + 2);
    std::optional<places::Place> found;
    int fitting = 0;
    for (const places::Place& place : places_) {
      if (!sameLetters(place.name, name)) continue;
      // An empty qualifier fits every place of the name, so "London" fits two rows and "London,
      // Canada" one.
      if (within.empty() || sameLetters(place.state, within) ||
          sameLetters(place.country, within)) {
        // Later fits are only counted, so the row that stands first in the table is the one
        // returned.
        if (!found) found = place;
        ++fitting;
      }
    }
    // The count includes the returned place itself: 2 for "Paris", 1 for "Paris, Texas".
    if (found) found->namesakes = fitting;
    return found;
  }

  // Gives nothing for an unknown zone and for a time before the zone's first row, such as
  // Asia/Kolkata in 1940.
  [[nodiscard]] std::optional<places::ZoneReading> readZone(
      std::string_view zone, const places::LocalTime& local) const override {
    const Reading* found = nullptr;
    for (const Reading& r : readings_) {
      // Each later row that fits replaces the one before, which is the latest start only while the
      // rows ascend.
      if (r.zone == zone && !later(r.from, local)) found = &r;
    }
    if (found == nullptr) return std::nullopt;
    return found->reading;
  }

 private:
  static bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // tolower is undefined for negative values other than EOF, and the bytes of "ü" are negative
      // where char is signed, hence the casts.
      if (std::tolower(static_cast<unsigned char>(a[i])) !=
          std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    }
    return true;
  }

  static bool later(const places::LocalTime& a, const places::LocalTime& b) {
    // Packs the fields into one number with the year weighing most. Each factor is above the
    // largest value of its field (12 months under 13, 31 days under 32), so a smaller field can
    // never outweigh a larger one.
    const auto key = [](const places::LocalTime& t) {
      return ((((static_cast<long long>(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60) +
             t.minute;
    };
    return key(a) > key(b);
  }

  std::vector<Reading> readings_;
  // Places of the same name must keep their order: London in England stands before London in
  // Ontario, and a bare "London" returns the first.
  std::vector<places::Place> places_;
};

}  // namespace velorin::support
