#include "zones/zone_source.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "zones/zone_database.hpp"

namespace velorin::zones {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Clock = ZoneSource::Until::Clock;

date::local_seconds localAt(int year, unsigned month, unsigned day, seconds time = seconds{0}) {
  return date::local_days{date::year{year} / month / day} + time;
}

// A source in the database's compact spelling: rules skipped, zones with
// their continuation lines, links, comments and blank lines.
constexpr std::string_view kSource =
    "# version test\n"
    "R F 1940 o - F 25 2 1 S\n"
    "Z Europe/Paris 0:9:21 - LMT 1891 Mar 16\n"
    "0:9:21 - PMT 1911 Mar 11\n"
    "0 F WE%sT 1940 Jun 14 23\n"
    "1 c CE%sT 1944 Au 25\n"
    "\n"
    "1 E CE%sT # to this day\n"
    "Z Pacific/Rarotonga 13:20:56 - LMT 1899 D 26\n"
    "-10:39:4 - LMT 1952 O 16\n"
    "-10:30 - %z 1978 N 12\n"
    "-10 CK %z\n"
    "Z Test/Days -5 - X 1990 O Su>=1 2s\n"
    "-4 - Y 1991 Mar lastSu 1u\n"
    "-3 - Z 1992 Ap Sa<=5 24\n"
    "-2 - W\n"
    "L Europe/Paris Europe/Monaco\n"
    "L Europe/Monaco Test/LinkOfLink\n";

TEST(ZoneSource, ReadsTheStandardTimeAndEndOfEveryZoneLine) {
  const auto source = ZoneSource::parse(kSource);
  ASSERT_TRUE(source.has_value());
  const struct {
    const char* zone;
    std::vector<seconds> offsets;
    std::vector<ZoneSource::Until> untils;
  } kCases[] = {
      {"Europe/Paris",
       {minutes{9} + seconds{21}, minutes{9} + seconds{21}, hours{0}, hours{1}, hours{1}},
       {{localAt(1891, 3, 16), Clock::kWall},
        {localAt(1911, 3, 11), Clock::kWall},
        {localAt(1940, 6, 14, hours{23}), Clock::kWall},
        {localAt(1944, 8, 25), Clock::kWall}}},
      {"Pacific/Rarotonga",
       {hours{13} + minutes{20} + seconds{56}, -(hours{10} + minutes{39} + seconds{4}),
        -(hours{10} + minutes{30}), -hours{10}},
       {{localAt(1899, 12, 26), Clock::kWall},
        {localAt(1952, 10, 16), Clock::kWall},
        {localAt(1978, 11, 12), Clock::kWall}}},
      // the first Sunday of October 1990 is the 7th, the last of March 1991
      // the 31st, the last Saturday up to 5 April 1992 the 4th
      {"Test/Days",
       {-hours{5}, -hours{4}, -hours{3}, -hours{2}},
       {{localAt(1990, 10, 7, hours{2}), Clock::kStandard},
        {localAt(1991, 3, 31, hours{1}), Clock::kUniversal},
        {localAt(1992, 4, 4, hours{24}), Clock::kWall}}},
      // links, and a link of a link, are their zone's lines
      {"Europe/Monaco", {}, {}},
      {"Test/LinkOfLink", {}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.zone);
    const auto* lines = source->lines(c.zone);
    ASSERT_NE(lines, nullptr);
    if (c.offsets.empty()) {
      EXPECT_EQ(lines, source->lines("Europe/Paris"));
      continue;
    }
    ASSERT_EQ(lines->size(), c.offsets.size());
    for (std::size_t i = 0; i < lines->size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ((*lines)[i].standardOffset, c.offsets[i]);
      ASSERT_EQ((*lines)[i].until.has_value(), i < c.untils.size());
      if (i < c.untils.size()) {
        EXPECT_EQ((*lines)[i].until->at, c.untils[i].at);
        EXPECT_EQ((*lines)[i].until->clock, c.untils[i].clock);
      }
    }
  }
  EXPECT_EQ(source->lines("Europe/Berlin"), nullptr);
  EXPECT_EQ(source->lines("europe/paris"), nullptr);
}

TEST(ZoneSource, NamesTheZoneALinkReads) {
  const auto source = ZoneSource::parse(kSource);
  ASSERT_TRUE(source.has_value());
  const struct {
    const char* name;
    std::optional<std::string> zone;
  } kCases[] = {
      {"Europe/Paris", "Europe/Paris"},    {"Europe/Monaco", "Europe/Paris"},
      {"Test/LinkOfLink", "Europe/Paris"}, {"Test/Days", "Test/Days"},
      {"Europe/Berlin", std::nullopt},     {"europe/monaco", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(source->zoneOf(c.name), c.zone);
  }
}

// A source the reader cannot take whole is no source: every summer time then
// comes from the zone files alone.
TEST(ZoneSource, RefusesADamagedText) {
  const struct {
    const char* what;
    std::string_view text;
  } kCases[] = {
      {"empty", ""},
      {"only rules and links", "R F 1940 o - F 25 2 1 S\nL A/B C/D\n"},
      {"a zone ends inside its lines", "Z A/B 1 - X 1990\n"},
      {"a line after the last one", "Z A/B 1 - X\n2 - Y\n"},
      {"a zone twice", "Z A/B 1 - X\nZ A/B 2 - Y\n"},
      {"a zone without its fields", "Z A/B 1 -\n"},
      {"a zone without a name", "Z\n"},
      {"an unknown line", "Q A/B 1 - X\n"},
      {"an offset that is no time", "Z A/B 1h - X\n"},
      {"an offset beyond a day", "Z A/B 26 - X\n"},
      {"minutes beyond the hour", "Z A/B 1:60 - X\n"},
      {"four parts of a time", "Z A/B 1:0:0:0 - X\n"},
      {"a month that is none", "Z A/B 1 - X 1990 Foo\n2 - Y\n"},
      {"a month of two", "Z A/B 1 - X 1990 Ju\n2 - Y\n"},
      {"a day the month lacks", "Z A/B 1 - X 1990 F 30\n2 - Y\n"},
      {"a weekday of two", "Z A/B 1 - X 1990 Mar lastS\n2 - Y\n"},
      {"a day comparison without its number", "Z A/B 1 - X 1990 Mar Su>=\n2 - Y\n"},
      {"a clock that is none", "Z A/B 1 - X 1990 Mar 1 2x\n2 - Y\n"},
      {"an end of five parts", "Z A/B 1 - X 1990 Mar 1 2 3\n2 - Y\n"},
      {"a year that is none", "Z A/B 1 - X 19x0\n2 - Y\n"},
      {"a link of one name", "L A/B\nZ A/B 1 - X\n"},
      {"a rule inside a zone's lines", "Z A/B 1 - X 1990\nR F 1940 o - F 25 2 1 S\n2 - Y\n"},
      {"bytes that are no text", std::string_view("Z A/B 1 - X\n\xff\xfe\0\n", 16)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ZoneSource::parse(c.text).has_value());
  }
}

// A line's end read as universal time: a standard-time end by the line's
// standard offset, a wall-clock end by the total offset in force just before
// it, here an hour of summer time before 1 May 1990.
TEST(ZoneSource, StandardTimesEndWhereTheClocksOfEachLineSay) {
  const date::sys_seconds mayDay{date::sys_days{date::year{1990} / 5 / 1}};
  const auto offsetAt = [mayDay](date::sys_seconds at) {
    return at < mayDay ? hours{2} : hours{1};
  };
  const auto at = [](int year, unsigned month, unsigned day, hours time) {
    return date::sys_seconds{date::sys_days{date::year{year} / month / day}} + time;
  };
  const struct {
    const char* what;
    Clock clock;
    date::sys_seconds end;
  } kCases[] = {
      {"universal time", Clock::kUniversal, at(1990, 4, 10, hours{12})},
      {"standard time", Clock::kStandard, at(1990, 4, 10, hours{11})},
      {"the wall clock", Clock::kWall, at(1990, 4, 10, hours{10})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::vector<ZoneSource::Line> lines = {
        {hours{1}, ZoneSource::Until{localAt(1990, 4, 10, hours{12}), c.clock}},
        {hours{3}, std::nullopt},
    };
    const auto times = standardTimesOf(lines, offsetAt);
    ASSERT_TRUE(times.has_value());
    ASSERT_EQ(times->ends.size(), 1U);
    EXPECT_EQ(times->ends[0], c.end);
    EXPECT_EQ(times->at(c.end - seconds{1}), hours{1});
    EXPECT_EQ(times->at(c.end), hours{3});
  }
  // ends that do not rise, and no lines, give none
  const std::vector<ZoneSource::Line> backwards = {
      {hours{1}, ZoneSource::Until{localAt(1990, 4, 10), Clock::kUniversal}},
      {hours{1}, ZoneSource::Until{localAt(1990, 4, 9), Clock::kUniversal}},
      {hours{1}, std::nullopt},
  };
  EXPECT_FALSE(standardTimesOf(backwards, offsetAt).has_value());
  EXPECT_FALSE(standardTimesOf({}, offsetAt).has_value());
}

// A folder of the test's own for sources that are missing, damaged or no
// file at all.
class DatabaseSource : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/velorin-source.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override {
    for (const char* name : {"damaged.zi", "lines.zi", "other.zi", "pipe.zi", "folder.zi"}) {
      const std::string path = folder_ + "/" + name;
      ::unlink(path.c_str());
      ::rmdir(path.c_str());
    }
    ::rmdir(folder_.c_str());
  }
  std::string write(const char* name, std::string_view text) const {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string folder_;
};

// Paris on 15 July 1941 kept Central European summer time, two hours east:
// one hour of summer time on its line's standard time. Where the source is
// missing, damaged or lacks the zone, the reading still comes, with the
// summer time the zone files alone give (two hours, from Western European
// standard time before), and nothing waits on a source that is no file.
TEST_F(DatabaseSource, WithoutItTheSummerTimeIsThatOfTheZoneFilesAlone) {
  ASSERT_EQ(::mkfifo((folder_ + "/pipe.zi").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((folder_ + "/folder.zi").c_str(), 0700), 0);
  const struct {
    const char* what;
    std::string path;
    int summerMinutes;
  } kCases[] = {
      {"the system's source", "/usr/share/zoneinfo/tzdata.zi", 60},
      {"a source of the zone's lines", write("lines.zi", kSource), 60},
      {"a missing source", folder_ + "/missing.zi", 120},
      {"a damaged source", write("damaged.zi", "Z Europe/Paris 1 - X 1990 Foo\n"), 120},
      {"a source without the zone", write("other.zi", "Z Europe/Berlin 1 - CET\n"), 120},
      {"a pipe", folder_ + "/pipe.zi", 120},
      {"a folder", folder_ + "/folder.zi", 120},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const ZoneDatabase database(c.path);
    const auto reading = database.read("Europe/Paris", {1941, 7, 15, 12, 0});
    ASSERT_TRUE(reading.has_value());
    EXPECT_EQ(reading->offsetMinutes, 120);
    EXPECT_EQ(reading->summerMinutes, c.summerMinutes);
    EXPECT_EQ(reading->abbreviation, "CEST");
  }
}

}  // namespace
}  // namespace velorin::zones
