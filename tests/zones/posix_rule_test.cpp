#include "zones/posix_rule.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace velorin::zones {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

date::local_seconds localTime(int year, unsigned month, unsigned day, int hour, int minute) {
  return date::local_days{date::year{year} / date::month{month} / date::day{day}} + hours{hour} +
         minutes{minute};
}

const char* resultName(int result) {
  switch (result) {
    case date::local_info::unique:
      return "unique";
    case date::local_info::nonexistent:
      return "nonexistent";
    case date::local_info::ambiguous:
      return "ambiguous";
  }
  return "?";
}

TEST(PosixRule, ReadsTheClocksOfAYear) {
  const struct {
    const char* rule;
    date::local_seconds local;
    const char* result;
    int offsetMinutes;  // of the reading in force, or of the earlier one
    const char* abbreviation;
  } kCases[] = {
      // Central Europe: the last Sundays of March (2.00) and October (3.00)
      {"CET-1CEST,M3.5.0,M10.5.0/3", localTime(2050, 1, 15, 12, 0), "unique", 60, "CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", localTime(2050, 7, 1, 12, 0), "unique", 120, "CEST"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", localTime(2050, 3, 27, 1, 59), "unique", 60, "CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", localTime(2050, 3, 27, 2, 0), "nonexistent", 60, "CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", localTime(2050, 3, 27, 3, 0), "unique", 120, "CEST"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", localTime(2050, 10, 30, 2, 30), "ambiguous", 120, "CEST"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", localTime(2050, 10, 30, 3, 0), "unique", 60, "CET"},
      // the south: summer time over the new year
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", localTime(2050, 1, 1, 0, 30), "unique", 660, "AEDT"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", localTime(2050, 7, 1, 12, 0), "unique", 600, "AEST"},
      // Dublin: summer time negative, in winter
      {"IST-1GMT0,M10.5.0,M3.5.0/1", localTime(2050, 1, 15, 12, 0), "unique", 0, "GMT"},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", localTime(2050, 7, 1, 12, 0), "unique", 60, "IST"},
      {"IST-1GMT0,M10.5.0,M3.5.0/1", localTime(2050, 10, 30, 1, 30), "ambiguous", 60, "IST"},
      // a change the day before (at -1.00 of the last Sunday of March)
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", localTime(2050, 3, 26, 22, 30), "unique", -120, "-02"},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", localTime(2050, 3, 26, 23, 30), "nonexistent", -120,
       "-02"},
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", localTime(2050, 3, 27, 0, 30), "unique", -60, "-01"},
      // a change past midnight (26.00 of the Thursday before the last Friday)
      {"IST-2IDT,M3.4.4/26,M10.5.0", localTime(2050, 3, 25, 2, 30), "nonexistent", 120, "IST"},
      // half an hour off, no summer time
      {"<+0545>-5:45", localTime(2050, 7, 1, 12, 0), "unique", 345, "+0545"},
      // days counted without and with 29 February
      {"XST-1XDT,J60,J300", localTime(2052, 3, 1, 1, 59), "unique", 60, "XST"},
      {"XST-1XDT,J60,J300", localTime(2052, 3, 1, 2, 30), "nonexistent", 60, "XST"},
      {"XST-1XDT,59,299", localTime(2052, 2, 29, 2, 30), "nonexistent", 60, "XST"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.rule) + " at " + date::format("%F %R", c.local));
    const auto rule = PosixRule::parse(c.rule);
    ASSERT_TRUE(rule.has_value());
    const date::local_info local = rule->get_info(c.local);
    EXPECT_STREQ(resultName(local.result), c.result);
    EXPECT_EQ(date::floor<minutes>(local.first.offset).count(), c.offsetMinutes);
    EXPECT_EQ(local.first.abbrev, c.abbreviation);
  }
}

TEST(PosixRule, RefusesWhatIsNoRule) {
  for (const char* text :
       {"", "CET", "CE-1", "CET-1CEST", "CET-1CEST,M3.5.0", "CET-1CEST,M13.5.0,M10.5.0",
        "CET-1CEST,M3.6.0,M10.5.0", "CET-1CEST,M3.5.7,M10.5.0", "CET-1CEST,J0,J300",
        "CET-1CEST,366,300", "CET-1CEST,M3.5.0,M10.5.0/3x", "CET-168", "<+01-1", "CET-1:60"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PosixRule::parse(text).has_value(), false);
  }
}

// Offsets beyond 16 h and summer times beyond 3 h are damaged data; the
// widest the database keeps are taken.
TEST(PosixRule, RefusesOffsetsNoClockKept) {
  const struct {
    const char* text;
    bool taken;
  } kCases[] = {
      {"<+14>-14", true},
      {"<-16>16", true},
      {"<+1601>-16:01", false},
      {"<-17>17", false},
      {"CET-1CEST+167,M3.5.0,M10.5.0/3", false},
      {"CET-1CEST-4,M3.5.0,M10.5.0/3", true},
      {"CET-1CEST-4:01,M3.5.0,M10.5.0/3", false},
      {"CET-1CEST+2,M3.5.0,M10.5.0/3", true},
      {"CET-1CEST+2:01,M3.5.0,M10.5.0/3", false},
      {"<+14>-14<+17>-17,M3.5.0,M10.5.0/3", false},
      {"<+02>-2<+00>-0,M10.5.0/3,M3.5.0/2", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PosixRule::parse(c.text).has_value(), c.taken);
  }
}

}  // namespace
}  // namespace velorin::zones
