#pragma once

#include <date/date.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorin::zones {

// The zone lines of the time-zone database's source text as the system ships
// it (/usr/share/zoneinfo/tzdata.zi): each zone's standard offset line by
// line, and the local time each line ends. The compiled zone files keep only
// the total offset and a flag for summer time; the source says which part of
// the offset is the zone's standard time. Rules are not read.
class ZoneSource {
 public:
  // A zone line's end: a local date and time on the wall clock, in standard
  // time or in universal time.
  struct Until {
    enum class Clock { kWall, kStandard, kUniversal };
    date::local_seconds at;
    Clock clock = Clock::kWall;
  };
  // One zone line: its standard offset east of Greenwich, and its end (none
  // for the zone's last line).
  struct Line {
    std::chrono::seconds standardOffset{0};
    std::optional<Until> until;
  };

  // The zones and links of a source text; nothing when a zone or link line
  // cannot be read, or the text has no zone.
  [[nodiscard]] static std::optional<ZoneSource> parse(std::string_view text);
  // The source text of a file; nothing where it is missing, no regular file,
  // larger than any real source, or damaged.
  [[nodiscard]] static std::optional<ZoneSource> read(const std::string& path);

  // The lines of a zone, or of the zone a link names, oldest first; nothing
  // for a name the source lacks.
  [[nodiscard]] const std::vector<Line>* lines(std::string_view zone) const;

  // The zone a name reads: itself for a zone, the zone a link names ("Asia/Kolkata"
  // for "Asia/Calcutta"); nothing for a name the source lacks.
  [[nodiscard]] std::optional<std::string> zoneOf(std::string_view name) const;

 private:
  std::map<std::string, std::vector<Line>, std::less<>> zones_;
  std::map<std::string, std::string, std::less<>> links_;
};

// A zone's standard offsets on the universal time line: offsets[i] until
// ends[i], the last offset after the last end.
struct StandardTimes {
  std::vector<std::chrono::seconds> offsets;
  std::vector<date::sys_seconds> ends;

  // The standard offset in force at a universal instant.
  [[nodiscard]] std::chrono::seconds at(date::sys_seconds instant) const;
};

// The standard times of a zone's lines, their ends read with the zone's total
// offset at a universal instant (offsetAt, as the compiled zone file gives
// it): a wall-clock end by the offset in force just before it. Nothing where
// there are no lines or the ends do not rise.
[[nodiscard]] std::optional<StandardTimes> standardTimesOf(
    const std::vector<ZoneSource::Line>& lines,
    const std::function<std::chrono::seconds(date::sys_seconds)>& offsetAt);

}  // namespace velorin::zones
