#include "zones/zone_database.hpp"

#include <date/tz.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <utility>

#include "places/name_key.hpp"
#include "zones/posix_rule.hpp"
#include "zones/zone_files.hpp"
#include "zones/zone_source.hpp"

namespace velorin::zones {

using places::ClockCase;
using places::nameKey;

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Files of the zone folder that are no place's clocks.
constexpr std::string_view kNotZones[] = {"Factory", "localtime", "posixrules"};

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

// How much of a summer period's offset is summer time, where the source text
// cannot say. The zone files flag summer time but do not say how much it is:
// it is taken as the difference to standard time before, or where standard
// time changed with it (the same offset before), to standard time after. A
// flagged period without either counts as an hour of summer time, so the
// flag is never lost.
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

// No summer time is longer: a share beyond it is of a source that is not the
// zone files' own.
constexpr int kLongestSummerMinutes = 180;

// The summer time of a summer period at a local time: the offset less the
// standard time of the zone line in force then, as the source gives it.
int summerMinutesOf(const StandardTimes& standards, const date::sys_info& summer,
                    date::local_seconds at) {
  // the instant read, within the period: a skipped time lies past its end
  const date::sys_seconds instant{at.time_since_epoch() - summer.offset};
  const date::sys_seconds within =
      std::max(summer.begin, std::min(instant, summer.end - seconds{1}));
  return roundedMinutes(summer.offset) - roundedMinutes(standards.at(within));
}

template <class Clocks>
ZoneReading readingOf(const Clocks& clocks, date::local_seconds at,
                      const StandardTimes* standards) {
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
  if (used.save == minutes{0}) return reading;
  const int share = standards != nullptr ? summerMinutesOf(*standards, used, at) : 0;
  const bool known = share != 0 && std::abs(share) <= kLongestSummerMinutes;
  reading.summerMinutes = known ? share : summerMinutes(clocks, used);
  return reading;
}

}  // namespace

struct ZoneDatabase::Zone {
  const date::time_zone* clocks = nullptr;
  // the file's rule for the times after its last change, and that change
  std::optional<PosixRule> lastRule;
  date::sys_seconds lastChange;
  // the standard time of its lines in the source, where the source has it
  std::optional<StandardTimes> standards;
};

ZoneDatabase::ZoneDatabase() : ZoneDatabase(zoneFolder() + "/tzdata.zi") {}
ZoneDatabase::ZoneDatabase(std::string sourcePath) : sourcePath_(std::move(sourcePath)) {}
ZoneDatabase::~ZoneDatabase() = default;

const ZoneSource* ZoneDatabase::source() const {
  if (!source_) {
    auto read = ZoneSource::read(sourcePath_);
    source_.emplace(read ? std::make_unique<ZoneSource>(std::move(*read)) : nullptr);
  }
  return source_->get();
}

const std::map<std::string, std::string>& ZoneDatabase::namesByKey() const {
  if (namesByKey_) return *namesByKey_;
  namesByKey_.emplace();
  // date/tz walks the folder at its first question: only a folder it can walk
  // to its end, with files it reads without waiting, is handed to it
  const ZoneFolder folder = walkZoneFolder(zoneFolder());
  fault_ = folder.fault;
  missing_ = folder.state == ZoneFolder::State::kMissing;
  if (folder.state != ZoneFolder::State::kFound) return *namesByKey_;
  try {
    for (const auto& zone : date::get_tzdb().zones) {
      const std::string& name = zone.name();
      if (std::find(std::begin(kNotZones), std::end(kNotZones), name) != std::end(kNotZones) ||
          folder.files.count(name) == 0) {
        continue;
      }
      if (const auto key = nameKey(name)) namesByKey_->emplace(*key, name);
    }
  } catch (const std::exception& error) {
    namesByKey_->clear();
    fault_ = zoneFolder() + " cannot be read: " + error.what();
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

std::string ZoneDatabase::zoneOf(std::string_view name) const {
  const std::optional<std::string> zone = spelled(name);
  if (!zone) return std::string(name);
  const ZoneSource* source = this->source();
  std::optional<std::string> linked = source != nullptr ? source->zoneOf(*zone) : std::nullopt;
  return linked ? *linked : *zone;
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
  const auto lastRule = checkedZoneFile(zoneFolder(), name);
  if (!lastRule) return nullptr;
  auto zone = std::make_unique<Zone>();
  if (!lastRule->empty()) {
    // a rule the file states but that cannot be read is damage
    zone->lastRule = PosixRule::parse(*lastRule);
    if (!zone->lastRule) return nullptr;
  }
  zone->clocks = date::locate_zone(name);
  // reads the file now, so that a damaged one fails here
  zone->lastChange = zone->clocks->get_info(date::sys_days{date::year{3000} / 1 / 1}).begin;
  const ZoneSource* source = this->source();
  const auto* lines = source != nullptr ? source->lines(name) : nullptr;
  if (lines != nullptr) {
    const Zone& clocks = *zone;
    zone->standards = standardTimesOf(*lines, [&clocks](date::sys_seconds at) {
      if (clocks.lastRule && at - date::days{1} >= clocks.lastChange) {
        return seconds{clocks.lastRule->get_info(at).offset};
      }
      return seconds{clocks.clocks->get_info(at).offset};
    });
  }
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
    const StandardTimes* standards = zone->standards ? &*zone->standards : nullptr;
    // A day's margin keeps the last change itself with the file's own data.
    const ZoneReading reading =
        zone->lastRule &&
                at - date::days{1} >= date::local_seconds{zone->lastChange.time_since_epoch()}
            ? readingOf(*zone->lastRule, at, standards)
            : readingOf(*zone->clocks, at, standards);
    // an offset no clock has kept is damaged data
    if (std::abs(reading.offsetMinutes) * 60 > kWidestOffsetSeconds) return {};
    return reading;
  } catch (const std::exception&) {
    return {};
  }
}

std::string ZoneDatabase::dataFacts() const {
  const std::string folder = zoneFolder();
  std::size_t zones = 0;
  std::vector<std::string> damaged;
  for (const auto& [key, name] : namesByKey()) {
    bool readable = false;
    try {
      readable = zone(name) != nullptr;
    } catch (const std::exception&) {
    }
    if (readable) {
      ++zones;
    } else {
      damaged.push_back(name);
    }
  }
  if (fault_.empty()) {
    const auto notRegular = walkZoneFolder(folder).notRegular;
    damaged.insert(damaged.end(), notRegular.begin(), notRegular.end());
  }
  if (!fault_.empty()) {
    return (missing_ ? "missing: " : "damaged: ") + fault_ + "; no name can be used";
  }
  if (zones == 0 && damaged.empty()) {
    return "missing: no zone files in " + folder + "; no name can be used";
  }
  const std::string version = zoneDataVersion(folder);
  std::string facts = "tzdata " + (version.empty() ? std::string("of unknown version") : version) +
                      ", " + std::to_string(zones) + " zones in " + folder;
  if (!damaged.empty()) {
    // a few of them by name: enough to see what is wrong
    constexpr std::size_t kNamed = 3;
    std::sort(damaged.begin(), damaged.end());
    facts += "; " + std::to_string(damaged.size()) + " damaged and refused: ";
    for (std::size_t i = 0; i < damaged.size() && i < kNamed; ++i) {
      facts += (i == 0 ? "" : ", ") + damaged[i];
    }
    if (damaged.size() > kNamed) facts += ", ...";
  }
  return facts;
}

}  // namespace velorin::zones
