#pragma once

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

// The zone folder and its files, looked at before date/tz reads any of them:
// date/tz waits for ever on a file that is no regular file, follows folder
// links without end and stops the program on a file it cannot take.
namespace velorin::zones {

// A zone offset or a summer time beyond these is damaged data: the widest
// offsets the database has are local mean times of about 15 h 56 min, its
// widest summer time is 2 h.
inline constexpr int kWidestOffsetSeconds = 16 * 3600;
inline constexpr int kWidestSummerSeconds = 3 * 3600;

// The zone folder date/tz reads, found the way it finds it.
[[nodiscard]] std::string zoneFolder();

// A file of the zone folder as found without waiting on it: a path that
// cannot be opened is absent; a FIFO, a device or a folder is no regular
// file and is never opened.
struct FileBytes {
  enum class State { kAbsent, kNotRegular, kTooLarge, kRead } state = State::kAbsent;
  std::string bytes;  // the whole file, for kRead
};

// The bytes of a regular file of at most `limit` bytes.
[[nodiscard]] FileBytes readRegularFile(const std::string& path, std::size_t limit);

// What a zone file holds for the program: nothing where date/tz could not
// take it (it asserts, throws or indexes out of its tables) or where it is
// damaged (an offset beyond kWidestOffsetSeconds, changes out of order);
// otherwise the rule its last line states for the times after its last
// change, which date/tz leaves unread ("" where it has none): without it no
// zone would keep summer time after 2037.
[[nodiscard]] std::optional<std::string> zoneFileRule(std::string_view bytes);

// The zone file of a zone name, read and checked: its rule as zoneFileRule
// gives it, nothing where it is missing, no regular file or damaged.
[[nodiscard]] std::optional<std::string> checkedZoneFile(const std::string& folder,
                                                         const std::string& zone);

// The zone folder as date/tz walks it, walked without following a link to a
// folder and without opening a file.
struct ZoneFolder {
  enum class State { kFound, kMissing, kDamaged } state = State::kMissing;
  // the names of the regular files that may be zones ("Europe/Berlin"; a
  // link to a regular file counts); for kFound
  std::set<std::string> files;
  // the entries that are no regular file where a zone file could be
  std::set<std::string> notRegular;
  // what is missing or damaged, naming it: "/usr/share/zoneinfo/l1 is a
  // link to a folder"
  std::string fault;
};

// The folder walked, with the files date/tz reads before any zone (the
// version, the leap seconds) checked as date/tz would find them. A folder
// date/tz would walk without end (a link to a folder), or with more files
// than any database has, is damaged.
[[nodiscard]] ZoneFolder walkZoneFolder(const std::string& folder);

// The database's own version ("2025b") as its +VERSION file or the
// "# version" line of its tzdata.zi states it; "" where neither does.
[[nodiscard]] std::string zoneDataVersion(const std::string& folder);

}  // namespace velorin::zones
