#include "zones/zone_database.hpp"

#include <gtest/gtest.h>

#include <string>

#include "places/system_resolver.hpp"
#include "support/clock_case_name.hpp"
#include "support/universal_time.hpp"

namespace velorin::zones {
namespace {

using places::ClockCase;
using places::LocalTime;
using places::SystemResolver;

// The database read in the test's own process, as the tools read it.
const ZoneDatabase& database() {
  static const ZoneDatabase zones;
  return zones;
}

TEST(ZoneDatabase, ReadsTheClocksAsTheDatabaseKeptThem) {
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
    EXPECT_EQ(support::universalTime(c.local, *reading), c.universal);
  }
}

TEST(ZoneDatabase, RefusesUnknownZonesAndImpossibleTimes) {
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

TEST(ZoneDatabase, SpellsZonesAsTheDatabase) {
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

}  // namespace
}  // namespace velorin::zones
