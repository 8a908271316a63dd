#include "zones/zone_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>

namespace velorin::zones {

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Clock = ZoneSource::Until::Clock;

// A source larger than this is damaged; the real one is about 110 kilobytes.
constexpr off_t kLargestSource = 8 << 20;
// No standard offset lies further from Greenwich, and no line ends later in
// its day than this.
constexpr hours kLargestOffset{25};
constexpr hours kLatestTimeOfDay{48};
// A link names a zone, or a link of a zone; never a longer chain.
constexpr int kLongestLinkChain = 4;

// The words of a line before its comment.
std::vector<std::string_view> wordsOf(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    const std::size_t start = at;
    while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at > start) words.push_back(line.substr(start, at - start));
  }
  return words;
}

// A number of at most `digits` digits.
std::optional<int> numberOf(std::string_view text, std::size_t digits) {
  if (text.empty() || text.size() > digits) return {};
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return {};
    value = value * 10 + (c - '0');
  }
  return value;
}

// A time "[-]h[:mm[:ss]]", with the letter of its clock after it where
// `clocked` ("2s", "23u"); a time alone is wall-clock time.
std::optional<std::pair<seconds, Clock>> timeOf(std::string_view text, bool clocked,
                                                hours largest) {
  Clock clock = Clock::kWall;
  if (clocked && !text.empty() && std::isalpha(static_cast<unsigned char>(text.back()))) {
    switch (text.back()) {
      case 'w':
        break;
      case 's':
        clock = Clock::kStandard;
        break;
      case 'u':
      case 'g':
      case 'z':
        clock = Clock::kUniversal;
        break;
      default:
        return {};
    }
    text.remove_suffix(1);
  }
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::array<int, 3> parts{};
  std::size_t part = 0;
  for (;; ++part) {
    const std::size_t colon = text.find(':');
    const auto number = numberOf(text.substr(0, colon), part == 0 ? 3 : 2);
    if (!number || (part > 0 && *number > 59)) return {};
    parts[part] = *number;
    if (colon == std::string_view::npos) break;
    if (part == 2) return {};
    text.remove_prefix(colon + 1);
  }
  const seconds value = hours{parts[0]} + minutes{parts[1]} + seconds{parts[2]};
  if (value > largest) return {};
  return std::pair{negative ? -value : value, clock};
}

// The one name of `names` that starts with a word, letter case ignored
// ("Ap", "lastSu"); nothing for none, or for more than one ("Ju").
template <std::size_t N>
std::optional<unsigned> namedIn(std::string_view word,
                                const std::array<std::string_view, N>& names) {
  if (word.empty()) return {};
  std::optional<unsigned> found;
  for (unsigned i = 0; i < N; ++i) {
    const std::string_view name = names[i];
    if (word.size() > name.size()) continue;
    const bool starts = std::equal(word.begin(), word.end(), name.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    if (!starts) continue;
    if (found) return {};
    found = i;
  }
  return found;
}

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> kWeekdays = {"sunday",   "monday", "tuesday", "wednesday",
                                                       "thursday", "friday", "saturday"};

// The day of a month a line ends: "5", "lastSun", "Sun>=8" or "Sun<=25".
std::optional<date::sys_days> dayOf(std::string_view word, date::year year, date::month month) {
  if (word.substr(0, 4) == "last") {
    const auto weekday = namedIn(word.substr(4), kWeekdays);
    if (!weekday) return {};
    return date::sys_days{year / month / date::weekday{*weekday}[date::last]};
  }
  const std::size_t comparison = word.find_first_of("<>");
  if (comparison != std::string_view::npos) {
    const auto weekday = namedIn(word.substr(0, comparison), kWeekdays);
    if (!weekday || word.size() < comparison + 2 || word[comparison + 1] != '=') return {};
    const auto number = numberOf(word.substr(comparison + 2), 2);
    if (!number) return {};
    const date::year_month_day from{year, month, date::day{static_cast<unsigned>(*number)}};
    if (!from.ok()) return {};
    const date::sys_days day{from};
    const date::weekday wanted{*weekday};
    if (word[comparison] == '>') return day + (wanted - date::weekday{day});
    return day - (date::weekday{day} - wanted);
  }
  const auto number = numberOf(word, 2);
  if (!number) return {};
  const date::year_month_day day{year, month, date::day{static_cast<unsigned>(*number)}};
  if (!day.ok()) return {};
  return date::sys_days{day};
}

// The end of a zone line: year, and month, day and time where given.
std::optional<ZoneSource::Until> untilOf(const std::vector<std::string_view>& words,
                                         std::size_t from) {
  const std::size_t count = words.size() - from;
  if (count > 4) return {};
  const auto yearNumber = numberOf(words[from], 4);
  if (!yearNumber || *yearNumber < 1) return {};
  const date::year year{*yearNumber};
  unsigned month = 1;
  if (count > 1) {
    const auto named = namedIn(words[from + 1], kMonths);
    if (!named) return {};
    month = *named + 1;
  }
  std::optional<date::sys_days> day = date::sys_days{year / date::month{month} / 1};
  if (count > 2) day = dayOf(words[from + 2], year, date::month{month});
  if (!day) return {};
  std::pair<seconds, Clock> time{seconds{0}, Clock::kWall};
  if (count > 3) {
    const auto read = timeOf(words[from + 3], true, kLatestTimeOfDay);
    if (!read) return {};
    time = *read;
  }
  return ZoneSource::Until{date::local_seconds{day->time_since_epoch()} + time.first, time.second};
}

// A zone line from its standard offset at words[from]: offset, rules,
// abbreviation and end.
std::optional<ZoneSource::Line> lineOf(const std::vector<std::string_view>& words,
                                       std::size_t from) {
  if (words.size() < from + 3) return {};
  const auto offset = timeOf(words[from], false, kLargestOffset);
  if (!offset) return {};
  ZoneSource::Line line;
  line.standardOffset = offset->first;
  if (words.size() > from + 3) {
    line.until = untilOf(words, from + 3);
    if (!line.until) return {};
  }
  return line;
}

}  // namespace

std::optional<ZoneSource> ZoneSource::parse(std::string_view text) {
  ZoneSource source;
  // the zone whose next line continues it, while its last line has an end
  std::vector<Line>* open = nullptr;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::vector<std::string_view> words = wordsOf(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (words.empty()) continue;
    const std::string_view kind = words[0];
    std::size_t from = 0;
    if (open == nullptr) {
      if (kind == "R" || kind == "Rule") continue;
      if (kind == "L" || kind == "Link") {
        if (words.size() != 3) return {};
        source.links_.insert_or_assign(std::string(words[2]), std::string(words[1]));
        continue;
      }
      if (kind != "Z" && kind != "Zone") return {};
      if (words.size() < 2) return {};
      const auto [zone, added] = source.zones_.try_emplace(std::string(words[1]));
      if (!added) return {};
      open = &zone->second;
      from = 2;
    }
    const auto line = lineOf(words, from);
    if (!line) return {};
    open->push_back(*line);
    if (!line->until) open = nullptr;
  }
  if (open != nullptr || source.zones_.empty()) return {};
  return source;
}

std::optional<ZoneSource> ZoneSource::read(const std::string& path) {
  // never waits: a folder, device or pipe in its place is refused unread
  const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return {};
  struct stat info {};
  std::string text;
  bool whole = false;
  if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kLargestSource) {
    text.resize(static_cast<std::size_t>(kLargestSource) + 1);
    std::size_t length = 0;
    for (;;) {
      const ssize_t got = ::read(file, text.data() + length, text.size() - length);
      if (got < 0) break;
      if (got == 0) {
        whole = true;
        break;
      }
      length += static_cast<std::size_t>(got);
      if (length == text.size()) break;
    }
    text.resize(length);
  }
  ::close(file);
  if (!whole) return {};
  return parse(text);
}

std::optional<std::string> ZoneSource::zoneOf(std::string_view name) const {
  for (int step = 0; step <= kLongestLinkChain; ++step) {
    if (zones_.find(name) != zones_.end()) return std::string(name);
    const auto link = links_.find(name);
    if (link == links_.end()) return {};
    name = link->second;
  }
  return {};
}

const std::vector<ZoneSource::Line>* ZoneSource::lines(std::string_view zone) const {
  const std::optional<std::string> name = zoneOf(zone);
  if (!name) return nullptr;
  return &zones_.find(*name)->second;
}

seconds StandardTimes::at(date::sys_seconds instant) const {
  const auto later = std::upper_bound(ends.begin(), ends.end(), instant);
  return offsets[static_cast<std::size_t>(later - ends.begin())];
}

std::optional<StandardTimes> standardTimesOf(
    const std::vector<ZoneSource::Line>& lines,
    const std::function<seconds(date::sys_seconds)>& offsetAt) {
  // the wall clock's offset at a line's end is the one in force just before
  // it, which the end itself decides: a few rounds settle it
  constexpr int kRounds = 4;
  if (lines.empty()) return {};
  StandardTimes times;
  for (const ZoneSource::Line& line : lines) {
    times.offsets.push_back(line.standardOffset);
    if (!line.until) break;
    const date::local_seconds local = line.until->at;
    date::sys_seconds end{local.time_since_epoch()};
    if (line.until->clock != Clock::kUniversal) end -= line.standardOffset;
    if (line.until->clock == Clock::kWall) {
      for (int round = 0; round < kRounds; ++round) {
        const date::sys_seconds next{local.time_since_epoch() - offsetAt(end - seconds{1})};
        if (next == end) break;
        end = next;
      }
    }
    if (!times.ends.empty() && end <= times.ends.back()) return {};
    times.ends.push_back(end);
  }
  if (times.offsets.size() != times.ends.size() + 1) return {};
  return times;
}

}  // namespace velorin::zones
