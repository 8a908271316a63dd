#include "places/system_resolver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "places/name_key.hpp"
#include "support/clock_case_name.hpp"
#include "support/universal_time.hpp"
#include "zones/zone_database.hpp"

namespace velorin::places {
namespace {

// The database read in the test's own process, as the tools read it.
const zones::ZoneDatabase& database() {
  static const zones::ZoneDatabase zones;
  return zones;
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
    return support::universalTime(local, ownMeanTime);
  };
  EXPECT_EQ(greenwich(-(2 * 60 + 15)), "12.09");
  EXPECT_EQ(greenwich(std::lround(named->place->longitudeEast * 60)), "12.09");
  // the zone's own mean time is London's, a minute behind Greenwich, not Manchester's
  EXPECT_EQ(support::universalTime(local, *reading), "12.01");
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
