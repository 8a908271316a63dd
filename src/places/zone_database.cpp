#include "places/zone_database.hpp"

#include <date/tz.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>

#include "places/name_key.hpp"

namespace velorin::places {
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

// What date/tz needs to find in a zone file before it may read it: a file it
// cannot take (a damaged header) would stop the program. Also gives the rule
// the file's last line states for the times after its last change, which
// date/tz leaves unread ("" where the file has none).
std::optional<std::string> checkedZoneFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::string bytes(static_cast<std::size_t>(kLargestZoneFile) + 1, '\0');
  file.read(bytes.data(), kLargestZoneFile + 1);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  // magic, version and the fifteen reserved bytes and six counts of the header
  constexpr std::size_t kHeaderBytes = 44;
  if (bytes.size() < kHeaderBytes || bytes.size() > static_cast<std::size_t>(kLargestZoneFile) ||
      bytes.compare(0, 4, "TZif") != 0) {
    return {};
  }
  const char version = bytes[4];
  if (version != '\0' && (version < '2' || version > '9')) return {};
  if (version == '\0' || bytes.back() != '\n') return std::string();
  const auto start = bytes.rfind('\n', bytes.size() - 2);
  if (start == std::string::npos) return std::string();
  std::string rule = bytes.substr(start + 1, bytes.size() - start - 2);
  const bool printable =
      std::all_of(rule.begin(), rule.end(), [](char c) { return c > ' ' && c < 0x7F; });
  return printable ? rule : std::string();
}

// Minutes to the nearest minute; a half minute away from zero.
int roundedMinutes(seconds value) {
  const auto count = value.count();
  return static_cast<int>(count >= 0 ? (count + 30) / 60 : -((-count + 30) / 60));
}

// The offset of standard time around a period of summer time: of the nearest
// period before without summer time, else of the nearest after. The database
// flags summer time but does not store how much of the offset it is.
template <class Clocks>
std::optional<int> standardMinutes(const Clocks& clocks, const date::sys_info& summer) {
  constexpr int kSteps = 400;
  const date::sys_seconds earliest{date::sys_days{date::year{1000} / 1 / 1}};
  const date::sys_seconds latest{date::sys_days{date::year{3000} / 1 / 1}};
  date::sys_info period = summer;
  for (int step = 0; step < kSteps && period.save != minutes{0} && period.begin > earliest;
       ++step) {
    period = clocks.get_info(period.begin - seconds{1});
  }
  if (period.save == minutes{0}) return roundedMinutes(period.offset);
  period = summer;
  for (int step = 0; step < kSteps && period.save != minutes{0} && period.end < latest; ++step) {
    period = clocks.get_info(period.end);
  }
  if (period.save == minutes{0}) return roundedMinutes(period.offset);
  return {};
}

template <class Clocks>
ZoneReading readingOf(const Clocks& clocks, date::local_seconds at) {
  const date::local_info local = clocks.get_info(at);
  // the one reading, or the one in force before the change
  const date::sys_info& used = local.first;
  ZoneReading reading;
  reading.offsetMinutes = roundedMinutes(used.offset);
  reading.abbreviation = used.abbrev;
  if (local.result == date::local_info::nonexistent) reading.clockCase = ClockCase::kSkipped;
  if (local.result == date::local_info::ambiguous) reading.clockCase = ClockCase::kRepeated;
  if (used.abbrev == "LMT") {
    reading.clockCase = ClockCase::kLocalMeanTime;
    return reading;
  }
  if (used.save != minutes{0}) {
    if (const auto standard = standardMinutes(clocks, used)) {
      reading.summerMinutes = reading.offsetMinutes - *standard;
    }
  }
  return reading;
}

}  // namespace

struct ZoneDatabase::Zone {
  const date::time_zone* clocks = nullptr;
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
  (void)zone->clocks->get_info(date::sys_days{date::year{3000} / 1 / 1});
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
    return readingOf(*zone->clocks, at);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace velorin::places
