#include "places/system_resolver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "places/name_key.hpp"
#include "support/clock_case_name.hpp"
#include "zones/zone_database.hpp"

namespace velorin::places {
namespace {

// The database read in the test's own process, as the tools read it.
const zones::ZoneDatabase& database() {
  static const zones::ZoneDatabase zones;
  return zones;
}

// Universal time of a local time to the minute, as "hh.mm" of the same day
// (or of the day before or after, marked "-1" or "+1").
std::string universalTime(const LocalTime& local, const ZoneReading& reading) {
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

TEST(SystemResolverZones, ReadsTheClocksAsTheDatabaseKeptThem) {
  const struct {
    const char* zone;
    LocalTime local;
    int offsetMinutes;
    int summerMinutes;
    ClockCase clockCase;
    const char* abbreviation;
    const char* universal;
  } kCases[] = {
      // Britain kept summer time all through 1941, and double summer time in summer
      {"Europe/London", {1941, 1, 15, 12, 0}, 60, 60, ClockCase::kOrdinary, "BST", "11.00"},
      {"Europe/London", {1941, 7, 1, 12, 0}, 120, 120, ClockCase::kOrdinary, "BDST", "10.00"},
      // Amsterdam's own time before 1940: +0.20 and summer time +1.20
      {"Europe/Amsterdam", {1937, 7, 1, 12, 0}, 80, 60, ClockCase::kOrdinary, "+0120", "10.40"},
      // the hour the clocks skipped in spring, the one they repeated in autumn
      {"Europe/Berlin", {2021, 3, 28, 2, 30}, 60, 0, ClockCase::kSkipped, "CET", "01.30"},
      {"Europe/Berlin", {2021, 10, 31, 2, 30}, 120, 60, ClockCase::kRepeated, "CEST", "00.30"},
      {"Europe/Berlin", {2021, 10, 31, 3, 30}, 60, 0, ClockCase::kOrdinary, "CET", "02.30"},
      {"America/New_York", {2021, 3, 14, 2, 30}, -300, 0, ClockCase::kSkipped, "EST", "07.30"},
      // zones off the whole hour
      {"Asia/Kolkata", {1990, 6, 1, 12, 0}, 330, 0, ClockCase::kOrdinary, "IST", "06.30"},
      {"Asia/Kathmandu", {1990, 6, 1, 12, 0}, 345, 0, ClockCase::kOrdinary, "+0545", "06.15"},
      {"Pacific/Chatham", {2021, 7, 1, 12, 0}, 765, 0, ClockCase::kOrdinary, "+1245", "23.15 -1"},
      {"Pacific/Chatham", {2021, 1, 15, 12, 0}, 825, 60, ClockCase::kOrdinary, "+1345", "22.15 -1"},
      {"Pacific/Kiritimati", {2021, 7, 1, 12, 0}, 840, 0, ClockCase::kOrdinary, "+14", "22.00 -1"},
      {"Etc/GMT+12", {2021, 7, 1, 12, 0}, -720, 0, ClockCase::kOrdinary, "-12", "00.00 +1"},
      {"America/St_Johns", {2021, 1, 15, 12, 0}, -210, 0, ClockCase::kOrdinary, "NST", "15.30"},
      {"America/St_Johns", {2021, 7, 1, 12, 0}, -150, 60, ClockCase::kOrdinary, "NDT", "14.30"},
      // before standard time: the zone's own mean time, for information
      {"Europe/London", {1840, 6, 1, 12, 0}, -1, 0, ClockCase::kLocalMeanTime, "LMT", "12.01"},
      // on the calendar of the Americas until 1844, a day behind Asia's
      {"Asia/Manila", {1840, 6, 15, 12, 0}, -956, 0, ClockCase::kLocalMeanTime, "LMT", "03.56 +1"},
      // summer time as the database has it: negative in Dublin's winter,
      // half an hour on Lord Howe Island, two hours at Troll
      {"Europe/Dublin", {2021, 1, 15, 12, 0}, 0, -60, ClockCase::kOrdinary, "GMT", "12.00"},
      {"Australia/Lord_Howe", {2021, 1, 15, 12, 0}, 660, 30, ClockCase::kOrdinary, "+11", "01.00"},
      {"Antarctica/Troll", {2021, 7, 1, 12, 0}, 120, 120, ClockCase::kOrdinary, "+02", "10.00"},
      // summer time of the zone line's own standard time, where standard time
      // changed around it: occupied Paris and Kyiv on Central European time,
      // Rarotonga's half hour after its standard time moved to -10
      {"Europe/Paris", {1941, 7, 15, 12, 0}, 120, 60, ClockCase::kOrdinary, "CEST", "10.00"},
      {"Europe/Kyiv", {1941, 9, 20, 12, 0}, 120, 60, ClockCase::kOrdinary, "CEST", "10.00"},
      {"Pacific/Rarotonga", {1979, 1, 25, 12, 0}, -570, 30, ClockCase::kOrdinary, "-0930", "21.30"},
      // after the zone file's table: its closing rule
      {"Europe/Berlin", {2050, 7, 1, 12, 0}, 120, 60, ClockCase::kOrdinary, "CEST", "10.00"},
      {"Europe/Berlin", {2050, 3, 27, 2, 30}, 60, 0, ClockCase::kSkipped, "CET", "01.30"},
      {"America/Sao_Paulo", {2050, 1, 15, 12, 0}, -180, 0, ClockCase::kOrdinary, "-03", "15.00"},
      // letter case ignored, and a link of the database
      {"europe/berlin", {2021, 7, 1, 12, 0}, 120, 60, ClockCase::kOrdinary, "CEST", "10.00"},
      {"Asia/Calcutta", {1990, 6, 1, 12, 0}, 330, 0, ClockCase::kOrdinary, "IST", "06.30"},
  };
  const SystemResolver resolver(database(), "");
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.local.year) + "-" +
                 std::to_string(c.local.month) + "-" + std::to_string(c.local.day));
    const auto reading = resolver.readZone(c.zone, c.local);
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->offsetMinutes, c.offsetMinutes);
    EXPECT_EQ(reading->summerMinutes, c.summerMinutes);
    EXPECT_STREQ(support::clockCaseName(reading->clockCase), support::clockCaseName(c.clockCase));
    EXPECT_EQ(reading->abbreviation, c.abbreviation);
    EXPECT_EQ(universalTime(c.local, *reading), c.universal);
  }
}

TEST(SystemResolverZones, RefusesUnknownZonesAndImpossibleTimes) {
  const SystemResolver resolver(database(), "");
  const LocalTime noon{2021, 7, 1, 12, 0};
  for (const char* zone : {"Europe/Berli", "Europe", "Berlin/Europe", "Europe//Berlin",
                           "Europe/Berlin.", "../../../etc/passwd", "/usr/share/zoneinfo/UTC",
                           "Factory", "posixrules", "localtime", "", "Europe/Ber\tlin"}) {
    SCOPED_TRACE(zone);
    EXPECT_EQ(resolver.readZone(zone, noon), std::nullopt);
    EXPECT_EQ(resolver.zoneNamed(zone), std::nullopt);
  }
  const LocalTime kImpossible[] = {
      {2021, 2, 29, 12, 0}, {2021, 4, 31, 12, 0}, {2021, 13, 1, 12, 0}, {2021, 0, 1, 12, 0},
      {2021, 7, 0, 12, 0},  {2021, 7, 1, 24, 0},  {2021, 7, 1, 12, 60}, {2021, 7, 1, -1, 0},
      {0, 7, 1, 12, 0},     {10000, 7, 1, 12, 0},
  };
  for (const auto& local : kImpossible) {
    SCOPED_TRACE(std::to_string(local.year) + "-" + std::to_string(local.month) + "-" +
                 std::to_string(local.day) + " " + std::to_string(local.hour) + ":" +
                 std::to_string(local.minute));
    EXPECT_EQ(resolver.readZone("Europe/Berlin", local), std::nullopt);
  }
  EXPECT_TRUE(resolver.readZone("Europe/Berlin", {2020, 2, 29, 12, 0}).has_value());
}

TEST(SystemResolverZones, SpellsZonesAsTheDatabase) {
  const SystemResolver resolver(database(), "");
  const struct {
    const char* answer;
    const char* zone;
  } kCases[] = {
      {"Europe/Berlin", "Europe/Berlin"},
      {"europe/berlin", "Europe/Berlin"},
      {"EUROPE/BERLIN", "Europe/Berlin"},
      {"America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
      {"america/argentina/buenos_aires", "America/Argentina/Buenos_Aires"},
      {"utc", "UTC"},
      {"Asia/Calcutta", "Asia/Calcutta"},
      // a name of the database wins over a place of the same name
      {"Singapore", "Singapore"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    const auto named = resolver.zoneNamed(c.answer);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->zone, c.zone);
    EXPECT_EQ(named->place, std::nullopt);
  }
}

// Coordinates from general reference; the atlas may differ from them by a
// little, never by more than three minutes of arc.
constexpr double kDegreesOfArc = 0.05;

TEST(SystemResolverPlaces, FindsThePlaceMeant) {
  const struct {
    const char* answer;
    const char* name;
    const char* state;
    const char* country;
    const char* zone;
    double latitudeNorth;
    double longitudeEast;
  } kCases[] = {
      // the most populous of the places of one name
      {"London", "London", "England", "United Kingdom", "Europe/London", 51.507, -0.128},
      {"Paris", "Paris", "Île-de-France Region", "France", "Europe/Paris", 48.857, 2.352},
      {"Manchester", "Manchester", "England", "United Kingdom", "Europe/London", 53.481, -2.242},
      {"Amsterdam", "Amsterdam", "North Holland", "Netherlands", "Europe/Amsterdam", 52.370, 4.895},
      // a name with its state, its country or its country code
      {"London, Ontario", "London", "Ontario", "Canada", "America/Toronto", 42.984, -81.246},
      {"London, Canada", "London", "Ontario", "Canada", "America/Toronto", 42.984, -81.246},
      {"london, ca", "London", "Ontario", "Canada", "America/Toronto", 42.984, -81.246},
      {"London, England, United Kingdom", "London", "England", "United Kingdom", "Europe/London",
       51.507, -0.128},
      {"Paris, Texas", "Paris", "Texas", "United States of America", "America/Chicago", 33.661,
       -95.556},
      {"Paris,TX", "Paris", "Texas", "United States of America", "America/Chicago", 33.661,
       -95.556},
      {"Manchester, New Hampshire", "Manchester", "New Hampshire", "United States of America",
       "America/New_York", 42.996, -71.455},
      // letter case, accents and blanks
      {"Sao Paulo", "São Paulo", "São Paulo", "Brazil", "America/Sao_Paulo", -23.550, -46.633},
      {"SÃO PAULO", "São Paulo", "São Paulo", "Brazil", "America/Sao_Paulo", -23.550, -46.633},
      {"zürich", "Zurich", "Canton of Zurich", "Switzerland", "Europe/Zurich", 47.377, 8.541},
      {"Zurich", "Zurich", "Canton of Zurich", "Switzerland", "Europe/Zurich", 47.377, 8.541},
      {"  new  york ", "New York", "New York", "United States of America", "America/New_York",
       40.713, -74.006},
      {"St John's", "St. John's", "Newfoundland and Labrador", "Canada", "America/St_Johns", 47.562,
       -52.713},
      {"Kolkata", "Kolkata", "State of West Bengal", "India", "Asia/Kolkata", 22.573, 88.364},
      {"Kathmandu", "Kathmandu", "Bagmati Province", "Nepal", "Asia/Kathmandu", 27.717, 85.324},
      {"Berlin", "Berlin", "Berlin", "Germany", "Europe/Berlin", 52.520, 13.405},
  };
  const SystemResolver resolver(database());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    const auto place = resolver.placeNamed(c.answer);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->name, c.name);
    EXPECT_EQ(place->state, c.state);
    EXPECT_EQ(place->country, c.country);
    EXPECT_EQ(place->zone, c.zone);
    EXPECT_NEAR(place->latitudeNorth, c.latitudeNorth, kDegreesOfArc);
    EXPECT_NEAR(place->longitudeEast, c.longitudeEast, kDegreesOfArc);
  }
}

// The spellings people use: postal codes of states and provinces, "UK",
// "City" after a name, a name without the abbreviation the atlas adds; where
// a code could be a state or a country, the place that exists wins. The count
// of the places the answer fits says whether others share the name.
TEST(SystemResolverPlaces, FindsTheSpellingsPeopleUse) {
  const struct {
    const char* answer;
    const char* name;
    const char* state;
    const char* countryCode;
    int namesakes;
  } kCases[] = {
      {"Springfield, IL", "Springfield", "Illinois", "US", 1},
      {"springfield, mo", "Springfield", "Missouri", "US", 1},
      {"Springfield", "Springfield", "Missouri", "US", 8},
      {"Los Angeles, CA", "Los Angeles", "California", "US", 1},
      {"London, CA", "London", "Ontario", "CA", 1},
      {"London, ON", "London", "Ontario", "CA", 1},
      {"London, UK", "London", "England", "GB", 1},
      {"London", "London", "England", "GB", 2},
      {"Portland, ME", "Portland", "State of Maine", "US", 1},
      {"New York City", "New York", "New York", "US", 1},
      {"Mexico City", "Mexico City", "Mexico City", "MX", 1},
      {"Washington, US", "Washington D.C.", "District of Columbia", "US", 3},
      {"Washington, DC", "Washington D.C.", "District of Columbia", "US", 1},
      {"Washington D.C.", "Washington D.C.", "District of Columbia", "US", 1},
      {"Paris", "Paris", "\u00CEle-de-France Region", "FR", 2},
  };
  const SystemResolver resolver(database());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    const auto place = resolver.placeNamed(c.answer);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->name, c.name);
    EXPECT_EQ(place->state, c.state);
    EXPECT_EQ(place->countryCode, c.countryCode);
    EXPECT_EQ(place->namesakes, c.namesakes);
  }
  // a code that is neither a state nor a country, a state's code of another
  // country, a country's name left as a code
  for (const char* answer : {"Springfield, XX", "Springfield, ON", "London, IL", "Paris, FX",
                             "München", "Springfield, U"}) {
    SCOPED_TRACE(answer);
    EXPECT_EQ(resolver.placeNamed(answer), std::nullopt);
  }
}

TEST(SystemResolverPlaces, RefusesWhatTheAtlasDoesNotHold) {
  const std::string kCases[] = {
      "Gondor",         // unknown
      "Londn",          // misspelt
      "Lond",           // half-typed: no prefixes
      "London, Texas",  // a state the name is not in
      "London,",        // an empty qualifier
      ", London",       // no name
      "London, Ontario, France",
      "Lon\tdon",  // control characters
      "London\n",
      "Z\xfcrich",  // invalid UTF-8
      "\xe2\x82",
      std::string(kLongestAnswer + 1, 'x'),
      std::string(200, ','),
      "",
  };
  const SystemResolver resolver(database());
  for (const auto& answer : kCases) {
    SCOPED_TRACE(testing::PrintToString(answer));
    EXPECT_EQ(resolver.placeNamed(answer), std::nullopt);
    EXPECT_EQ(resolver.zoneNamed(answer), std::nullopt);
  }
}

TEST(SystemResolverPlaces, AZoneMayBeNamedByAPlace) {
  const SystemResolver resolver(database());
  const struct {
    const char* answer;
    const char* zone;
    const char* place;
  } kCases[] = {
      {"Berlin", "Europe/Berlin", "Berlin"},
      {"São Paulo", "America/Sao_Paulo", "São Paulo"},
      {"new york", "America/New_York", "New York"},
      {"London, Ontario", "America/Toronto", "London"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    const auto named = resolver.zoneNamed(c.answer);
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->zone, c.zone);
    ASSERT_TRUE(named->place.has_value());
    EXPECT_EQ(named->place->name, c.place);
    EXPECT_EQ(named->place->zone, c.zone);
  }
}

// Manchester, 1 June 1840, 12.00: no standard time yet, so the clocks kept the
// town's own mean time, four seconds of time per minute of arc. From 2.15 W
// (general reference) that is 9 minutes behind Greenwich: Greenwich time 12.09;
// the atlas's 2.14 W gives 8 minutes 56 seconds, 12.09 to the nearest minute.
TEST(SystemResolverPlaces, BeforeStandardTimeAPlaceKeepsItsOwnMeanTime) {
  const SystemResolver resolver(database());
  const auto named = resolver.zoneNamed("Manchester");
  ASSERT_TRUE(named.has_value());
  ASSERT_TRUE(named->place.has_value());
  EXPECT_EQ(named->zone, "Europe/London");
  EXPECT_NEAR(named->place->longitudeEast, -(2 + 15.0 / 60), kDegreesOfArc);

  const LocalTime local{1840, 6, 1, 12, 0};
  const auto reading = resolver.readZone(named->zone, local);
  ASSERT_TRUE(reading.has_value());
  EXPECT_STREQ(support::clockCaseName(reading->clockCase),
               support::clockCaseName(ClockCase::kLocalMeanTime));
  EXPECT_EQ(reading->summerMinutes, 0);
  EXPECT_EQ(reading->abbreviation, "LMT");
  // Greenwich time to the nearest minute from a longitude in minutes of arc
  const auto greenwich = [&](long arcMinutesEast) {
    const long seconds = 12 * 3600 - 4 * arcMinutesEast;
    ZoneReading ownMeanTime = *reading;
    ownMeanTime.offsetMinutes = 12 * 60 - static_cast<int>((seconds + 30) / 60);
    return universalTime(local, ownMeanTime);
  };
  EXPECT_EQ(greenwich(-(2 * 60 + 15)), "12.09");
  EXPECT_EQ(greenwich(std::lround(named->place->longitudeEast * 60)), "12.09");
  // the zone's own mean time is London's, a minute behind Greenwich, not Manchester's
  EXPECT_EQ(universalTime(local, *reading), "12.01");
}

TEST(SystemResolverPlaces, WithoutTheAtlasEveryPlaceIsRefused) {
  // a library that is not there, and one that is no atlas
  for (const char* library : {"libvelorin-no-such-atlas.so.0", "libc.so.6", ""}) {
    SCOPED_TRACE(library);
    const SystemResolver resolver(database(), library);
    EXPECT_EQ(resolver.placeNamed("London"), std::nullopt);
    EXPECT_EQ(resolver.zoneNamed("Berlin"), std::nullopt);
    // the zones still answer
    const auto named = resolver.zoneNamed("Europe/London");
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->zone, "Europe/London");
    EXPECT_TRUE(resolver.readZone("Europe/London", {1941, 7, 1, 12, 0}).has_value());
  }
}

}  // namespace
}  // namespace velorin::places
