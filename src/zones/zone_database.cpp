#include "zones/zone_database.hpp"

#include <date/tz.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iterator>

#include "places/name_key.hpp"
#include "zones/posix_rule.hpp"

namespace velorin::zones {

using places::ClockCase;
using places::nameKey;

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Files of the zone folder that are no place's clocks.
constexpr std::string_view kNotZones[] = {"Factory", "localtime", "posixrules"};

// A zone file larger than this is damaged; the largest real one is a few
// kilobytes.
constexpr std::streamsize kLargestZoneFile = 1 << 20;

// The folder date/tz reads the zone files from, found the way it finds it.
std::string zoneFolder() {
  struct stat info {};
  if (stat("/usr/share/zoneinfo/uclibc", &info) == 0 && S_ISDIR(info.st_mode)) {
    return "/usr/share/zoneinfo/uclibc";
  }
  return "/usr/share/zoneinfo";
}

// The length of a zone file's header: magic, version, fifteen reserved bytes
// and six counts.
constexpr std::size_t kHeaderBytes = 44;

// The big-endian count at bytes[at].
std::uint32_t countAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The length of the data after a header at bytes[at] whose times take
// timeBytes each; nothing where the header is not one or the data do not fit
// the file. With `indices`, also nothing where a change names a type the data
// lack, or a type an abbreviation they lack.
std::optional<std::size_t> dataLength(const std::string& bytes, std::size_t at,
                                      std::size_t timeBytes, bool indices) {
  if (bytes.size() < at || bytes.size() - at < kHeaderBytes || bytes.compare(at, 4, "TZif") != 0) {
    return {};
  }
  const std::size_t utCount = countAt(bytes, at + 20);
  const std::size_t standardCount = countAt(bytes, at + 24);
  const std::size_t leapCount = countAt(bytes, at + 28);
  const std::size_t timeCount = countAt(bytes, at + 32);
  const std::size_t typeCount = countAt(bytes, at + 36);
  const std::size_t charCount = countAt(bytes, at + 40);
  for (const std::size_t count :
       {utCount, standardCount, leapCount, timeCount, typeCount, charCount}) {
    if (count > bytes.size()) return {};
  }
  const std::size_t length = timeCount * (timeBytes + 1) + typeCount * 6 + charCount +
                             leapCount * (timeBytes + 4) + standardCount + utCount;
  const std::size_t data = at + kHeaderBytes;
  if (bytes.size() - data < length) return {};
  if (!indices) return length;
  if (typeCount == 0 || (utCount != 0 && utCount != typeCount) ||
      (standardCount != 0 && standardCount != typeCount)) {
    return {};
  }
  for (std::size_t i = 0; i < timeCount; ++i) {
    if (static_cast<unsigned char>(bytes[data + timeCount * timeBytes + i]) >= typeCount) return {};
  }
  const std::size_t types = data + timeCount * (timeBytes + 1);
  for (std::size_t i = 0; i < typeCount; ++i) {
    if (static_cast<unsigned char>(bytes[types + i * 6 + 5]) >= charCount) return {};
  }
  return length;
}

// Whether date/tz may read a zone file: it stops the program on a header it
// cannot take and indexes its tables by the file's own numbers, so a damaged
// file must never reach it. Also gives the rule the file's last line states
// for the times after its last change, which date/tz leaves unread: without
// it, no zone would keep summer time after 2037 ("" where the file has none).
std::optional<std::string> checkedZoneFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string bytes(static_cast<std::size_t>(kLargestZoneFile) + 1, '\0');
  file.read(bytes.data(), kLargestZoneFile + 1);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (bytes.size() > static_cast<std::size_t>(kLargestZoneFile)) return {};
  if (bytes.size() < kHeaderBytes) return {};
  const char version = bytes[4];
  if (version != '\0' && (version < '2' || version > '9')) return {};
  // the first data, with times of four bytes; a newer file repeats them with
  // times of eight bytes, and its last line is the rule
  const auto first = dataLength(bytes, 0, 4, version == '\0');
  if (!first) return {};
  if (version == '\0') return std::string();
  const std::size_t second = kHeaderBytes + *first;
  const auto length = dataLength(bytes, second, 8, true);
  if (!length) return {};
  const std::size_t footer = second + kHeaderBytes + *length;
  if (bytes.size() - footer < 2 || bytes[footer] != '\n' || bytes.back() != '\n') return {};
  std::string rule = bytes.substr(footer + 1, bytes.size() - footer - 2);
  const bool printable =
      std::all_of(rule.begin(), rule.end(), [](char c) { return c > ' ' && c < 0x7F; });
  return printable ? rule : std::string();
}

// Minutes to the nearest minute; a half minute away from zero.
int roundedMinutes(seconds value) {
  const auto count = value.count();
  return static_cast<int>(count >= 0 ? (count + 30) / 60 : -((-count + 30) / 60));
}

// The nearest period without summer time before a period of summer time
// (backwards), or after it.
template <class Clocks>
std::optional<date::sys_info> standardPeriod(const Clocks& clocks, const date::sys_info& summer,
                                             bool backwards) {
  constexpr int kSteps = 400;
  const date::sys_seconds earliest{date::sys_days{date::year{1000} / 1 / 1}};
  const date::sys_seconds latest{date::sys_days{date::year{3000} / 1 / 1}};
  date::sys_info period = summer;
  for (int step = 0; step < kSteps && period.save != minutes{0}; ++step) {
    if (backwards ? period.begin <= earliest : period.end >= latest) return {};
    period = clocks.get_info(backwards ? period.begin - seconds{1} : period.end);
  }
  if (period.save != minutes{0}) return {};
  return period;
}

// How much of a summer period's offset is summer time. The database flags
// summer time but does not say how much it is: it is the difference to
// standard time before, or where standard time changed with it (the same
// offset before), to standard time after. A flagged period without either
// counts as an hour of summer time, so the flag is never lost.
template <class Clocks>
int summerMinutes(const Clocks& clocks, const date::sys_info& summer) {
  const int offset = roundedMinutes(summer.offset);
  for (const bool backwards : {true, false}) {
    const auto standard = standardPeriod(clocks, summer, backwards);
    if (standard && roundedMinutes(standard->offset) != offset) {
      return offset - roundedMinutes(standard->offset);
    }
  }
  return 60;
}

template <class Clocks>
ZoneReading readingOf(const Clocks& clocks, date::local_seconds at) {
  const date::local_info local = clocks.get_info(at);
  const date::sys_info& used =
      local.result == date::local_info::unique || places::kClockChangeRule.earlier ? local.first
                                                                                   : local.second;
  ZoneReading reading;
  reading.offsetMinutes = roundedMinutes(used.offset);
  reading.abbreviation = used.abbrev;
  if (local.result == date::local_info::nonexistent) reading.clockCase = ClockCase::kSkipped;
  if (local.result == date::local_info::ambiguous) reading.clockCase = ClockCase::kRepeated;
  if (used.abbrev == "LMT") {
    reading.clockCase = ClockCase::kLocalMeanTime;
    return reading;
  }
  if (used.save != minutes{0}) reading.summerMinutes = summerMinutes(clocks, used);
  return reading;
}

}  // namespace

struct ZoneDatabase::Zone {
  const date::time_zone* clocks = nullptr;
  // the file's rule for the times after its last change, and that change
  std::optional<PosixRule> lastRule;
  date::sys_seconds lastChange;
};

ZoneDatabase::ZoneDatabase() = default;
ZoneDatabase::~ZoneDatabase() = default;

const std::map<std::string, std::string>& ZoneDatabase::namesByKey() const {
  if (namesByKey_) return *namesByKey_;
  namesByKey_.emplace();
  try {
    for (const auto& zone : date::get_tzdb().zones) {
      const std::string& name = zone.name();
      if (std::find(std::begin(kNotZones), std::end(kNotZones), name) != std::end(kNotZones)) {
        continue;
      }
      if (const auto key = nameKey(name)) namesByKey_->emplace(*key, name);
    }
  } catch (const std::exception&) {
    namesByKey_->clear();
  }
  return *namesByKey_;
}

std::optional<std::string> ZoneDatabase::spelled(std::string_view name) const {
  // no zone name has a full stop, which the key would take as a blank
  if (name.find('.') != std::string_view::npos) return {};
  const auto key = nameKey(name);
  if (!key) return {};
  const auto& names = namesByKey();
  const auto found = names.find(*key);
  if (found == names.end()) return {};
  return found->second;
}

std::vector<std::string> ZoneDatabase::names() const {
  std::vector<std::string> names;
  for (const auto& [key, name] : namesByKey()) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

const ZoneDatabase::Zone* ZoneDatabase::zone(const std::string& name) const {
  const auto known = zones_.find(name);
  if (known != zones_.end()) return known->second.get();
  // A file that fails is asked again next time: it may be mended meanwhile.
  const auto lastRule = checkedZoneFile(zoneFolder() + "/" + name);
  if (!lastRule) return nullptr;
  auto zone = std::make_unique<Zone>();
  zone->clocks = date::locate_zone(name);
  // reads the file now, so that a damaged one fails here
  zone->lastChange = zone->clocks->get_info(date::sys_days{date::year{3000} / 1 / 1}).begin;
  zone->lastRule = PosixRule::parse(*lastRule);
  return zones_.emplace(name, std::move(zone)).first->second.get();
}

std::optional<ZoneReading> ZoneDatabase::read(std::string_view zoneName,
                                              const LocalTime& local) const {
  const auto name = spelled(zoneName);
  if (!name) return {};
  if (local.year < 1 || local.year > 9999 || local.month < 1 || local.month > 12 || local.day < 1 ||
      local.day > 31 || local.hour < 0 || local.hour > 23 || local.minute < 0 ||
      local.minute > 59) {
    return {};
  }
  const date::year_month_day day{date::year{local.year},
                                 date::month{static_cast<unsigned>(local.month)},
                                 date::day{static_cast<unsigned>(local.day)}};
  if (!day.ok()) return {};
  const date::local_seconds at = date::local_days{day} + hours{local.hour} + minutes{local.minute};
  try {
    const Zone* zone = this->zone(*name);
    if (zone == nullptr) return {};
    // A day's margin keeps the last change itself with the file's own data.
    if (zone->lastRule &&
        at - date::days{1} >= date::local_seconds{zone->lastChange.time_since_epoch()}) {
      return readingOf(*zone->lastRule, at);
    }
    return readingOf(*zone->clocks, at);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace velorin::zones
