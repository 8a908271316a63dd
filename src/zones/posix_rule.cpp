/*
 * Turns a zone's rule text into offsets and change days, and tells from them which period holds at
 * a universal or local time. parse reads the text once, front to back, and returns a rule only if
 * everything fits. The universal lookup works out the changes around the instant and picks the
 * latest one passed; the local lookup calls it once per offset and tests which result contains the
 * local time.
 */
#include "zones/posix_rule.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "zones/zone_files.hpp"

namespace velorin::zones {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Reads a rule's text from front to back; every read fails once one has.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  [[nodiscard]] bool failed() const { return failed_; }
  [[nodiscard]] bool atEnd() const { return at_ == text_.size(); }
  [[nodiscard]] bool next(char c) const { return at_ < text_.size() && text_[at_] == c; }

  bool take(char c) {
    if (!next(c)) return false;
    ++at_;
    return true;
  }

  // "<+0545>" or three or more letters
  std::string name() {
    std::string name;
    if (take('<')) {
      while (!atEnd() && !next('>')) name += text_[at_++];
      if (!take('>')) failed_ = true;
    } else {
      while (!atEnd() && std::isalpha(static_cast<unsigned char>(text_[at_])) != 0) {
        name += text_[at_++];
      }
    }
    if (name.size() < 3) failed_ = true;
    return name;
  }

  // up to `digits` digits, at least one
  unsigned number(unsigned digits) {
    unsigned value = 0;
    unsigned count = 0;
    while (count < digits && !atEnd() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      value = value * 10 + static_cast<unsigned>(text_[at_++] - '0');
      ++count;
    }
    if (count == 0) failed_ = true;
    return value;
  }

  // [+|-]hh[:mm[:ss]], hours up to 167
  seconds time() {
    const bool negative = take('-');
    if (!negative) take('+');
    const unsigned h = number(3);
    unsigned m = 0;
    unsigned s = 0;
    if (take(':')) {
      m = number(2);
      if (take(':')) s = number(2);
    }
    if (h > 167 || m > 59 || s > 59) failed_ = true;
    const seconds value = hours{h} + minutes{m} + seconds{s};
    // The sign covers the whole value: "-1:30" is minus ninety minutes.
    return negative ? -value : value;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  // Never cleared once set, so parse can read on with unusable values and test it once before
  // handing out a rule.
  bool failed_ = false;
};

}  // namespace

std::optional<PosixRule> PosixRule::parse(std::string_view text) {
  Reader reader(text);
  PosixRule rule;
  rule.standardName_ = reader.name();
  // the text counts west of Greenwich
  rule.standardOffset_ = -reader.time();
  if (!reader.atEnd()) {
    rule.hasSummer_ = true;
    rule.summerName_ = reader.name();
    // A summer name followed directly by a comma runs one hour ahead of standard time:
    // "CET-1CEST," gives +1 h and +2 h.
    rule.summerOffset_ = reader.next(',') ? rule.standardOffset_ + hours{1} : -reader.time();
    for (Day* day : {&rule.start_, &rule.end_}) {
      if (!reader.take(',')) return {};
      if (reader.take('M')) {
        day->kind = Day::Kind::kWeekdayOfMonth;
        day->month = reader.number(2);
        if (!reader.take('.')) return {};
        day->week = reader.number(1);
        if (!reader.take('.')) return {};
        day->weekday = reader.number(1);
        if (day->month < 1 || day->month > 12 || day->week < 1 || day->week > 5 ||
            day->weekday > 6) {
          return {};
        }
      } else if (reader.take('J')) {
        day->kind = Day::Kind::kDayWithoutLeap;
        day->number = reader.number(3);
        if (day->number < 1 || day->number > 365) return {};
      } else {
        day->kind = Day::Kind::kDayOfYear;
        day->number = reader.number(3);
        if (day->number > 365) return {};
      }
      if (reader.take('/')) day->time = reader.time();
    }
  }
  if (reader.failed() || !reader.atEnd()) return {};
  // offsets and a summer time no clock has kept are damaged data
  const auto beyond = [](seconds value, int widest) {
    return std::chrono::abs(value).count() > widest;
  };
  // Without summer time summerOffset_ is still 0 and says nothing, so both summer checks depend on
  // hasSummer_.
  if (beyond(rule.standardOffset_, kWidestOffsetSeconds) ||
      (rule.hasSummer_ &&
       (beyond(rule.summerOffset_, kWidestOffsetSeconds) ||
        beyond(rule.summerOffset_ - rule.standardOffset_, kWidestSummerSeconds)))) {
    return {};
  }
  return rule;
}

date::sys_days PosixRule::dayIn(const Day& day, date::year year) {
  switch (day.kind) {
    case Day::Kind::kWeekdayOfMonth: {
      const date::month month{day.month};
      const date::weekday weekday{day.weekday};
      // Week 5 means the last such weekday, also in months that have only four of them; M3.5.0 is
      // 28 March in 2021.
      if (day.week == 5) return date::sys_days{year / month / date::weekday_last{weekday}};
      return date::sys_days{year / month / date::weekday_indexed{weekday, day.week}};
    }
    case Day::Kind::kDayWithoutLeap: {
      const date::sys_days first{year / date::January / 1};
      // Day 60 is 1 March in every year: 60 days after 1 January in a leap year, otherwise 59.
      const bool afterLeapDay = year.is_leap() && day.number >= 60;
      return first + date::days{day.number - 1 + (afterLeapDay ? 1 : 0)};
    }
    case Day::Kind::kDayOfYear:
      break;
  }
  // Zero-based, so 365 is 31 December in a leap year and runs on to 1 January after any other.
  return date::sys_days{year / date::January / 1} + date::days{day.number};
}

// Summer time starts at a time of standard time and ends at one of summer time.
date::sys_seconds PosixRule::summerStart(date::year year) const {
  // In "CET-1CEST,M3.5.0,M10.5.0/3" the start is 02:00 less 1 h, 01:00 universal.
  return date::sys_seconds{dayIn(start_, year)} + start_.time - standardOffset_;
}

date::sys_seconds PosixRule::summerEnd(date::year year) const {
  // By the same rule the end is 03:00 less 2 h, also 01:00 universal.
  return date::sys_seconds{dayIn(end_, year)} + end_.time - summerOffset_;
}

date::sys_info PosixRule::standardPeriod() const {
  date::sys_info period{};
  period.begin = date::sys_seconds{date::sys_days{date::year::min() / 1 / 1}};
  period.end = date::sys_seconds{date::sys_days{date::year::max() / 12 / 31}};
  period.offset = standardOffset_;
  period.save = minutes{0};
  period.abbrev = standardName_;
  return period;
}

date::sys_info PosixRule::get_info(date::sys_seconds at) const {
  if (!hasSummer_) return standardPeriod();
  // the changes of the year before, this year and the next, in order
  struct Change {
    date::sys_seconds at;
    bool toSummer;
  };
  const date::year year = date::year_month_day{date::floor<date::days>(at)}.year();
  std::array<Change, 6> changes{};
  std::size_t count = 0;
  // The neighbouring years supply the change before an instant early in the year and the one after
  // an instant late in it.
  for (const date::year y : {year - date::years{1}, year, year + date::years{1}}) {
    changes[count++] = {summerStart(y), true};
    changes[count++] = {summerEnd(y), false};
  }
  // Where summer runs over the new year, its end comes before its start within each year, so the
  // pairs are not yet in time order.
  std::sort(changes.begin(), changes.end(),
            [](const Change& a, const Change& b) { return a.at < b.at; });
  std::size_t last = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    if (changes[i].at <= at) last = i;
  }
  date::sys_info period = standardPeriod();
  period.begin = changes[last].at;
  if (last + 1 < changes.size()) period.end = changes[last + 1].at;
  if (changes[last].toSummer) {
    period.offset = summerOffset_;
    // Taken without sign and rounded up to whole minutes: standard +1 h with summer 0 h still
    // gives a save of 60.
    period.save = std::max(minutes{1},
                           date::ceil<minutes>(std::chrono::abs(summerOffset_ - standardOffset_)));
    period.abbrev = summerName_;
  }
  return period;
}

date::local_info PosixRule::get_info(date::local_seconds at) const {
  date::local_info local{};
  local.result = date::local_info::unique;
  if (!hasSummer_) {
    local.first = standardPeriod();
    return local;
  }
  // A period counts only if the local time, converted with that period's own offset, falls inside
  // it.
  const auto contains = [at](const date::sys_info& period) {
    const date::sys_seconds universal{at.time_since_epoch() - period.offset};
    return period.begin <= universal && universal < period.end;
  };
  // Each offset yields one candidate; near a change they can be different periods.
  date::sys_info one = get_info(date::sys_seconds{at.time_since_epoch() - standardOffset_});
  date::sys_info other = get_info(date::sys_seconds{at.time_since_epoch() - summerOffset_});
  if (other.begin < one.begin) std::swap(one, other);
  const bool inOne = contains(one);
  // One period found twice must not count as two, or ordinary times would come out ambiguous.
  const bool inOther = one.begin != other.begin && contains(other);
  // With the CET rule, 02:30 on the October day is 00:30 universal by summer time and 01:30 by
  // standard time, either side of the change at 01:00, so both hold.
  if (inOne && inOther) {
    local.result = date::local_info::ambiguous;
    local.first = one;
    local.second = other;
  } else if (inOne || inOther) {
    local.first = inOne ? one : other;
  } else {
    // On the March day 02:30 is 01:30 universal by standard time, which ended at 01:00, and 00:30
    // by summer time, which has not begun, so neither holds.
    local.result = date::local_info::nonexistent;
    local.first = one;
    local.second = other;
  }
  return local;
}

}  // namespace velorin::zones
