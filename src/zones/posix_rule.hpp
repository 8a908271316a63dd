#pragma once

#include <date/tz.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace velorin::zones {

// The rule a zone file states on its last line for the times after its last
// change ("CET-1CEST,M3.5.0,M10.5.0/3"): standard time and, where the zone
// keeps it, summer time from a start day to an end day of every year. Times
// of day may lie outside 0 to 24 hours and be negative ("M3.5.0/-1",
// "M3.4.4/26").
class PosixRule {
 public:
  // Nothing for a text that is no such rule, a summer time without days, or
  // an offset or summer time beyond those clocks keep (kWidestOffsetSeconds,
  // kWidestSummerSeconds).
  [[nodiscard]] static std::optional<PosixRule> parse(std::string_view text);

  // The period in force at a universal instant. Summer periods carry a save
  // of one minute or more: a flag, as in date/tz's reading of zone files.
  [[nodiscard]] date::sys_info get_info(date::sys_seconds at) const;
  // The period or periods in force at a local time, as date/tz gives them.
  [[nodiscard]] date::local_info get_info(date::local_seconds at) const;

 private:
  // A day of the year: the n-th weekday of a month (5 is the last), the n-th
  // day not counting 29 February (1 to 365), or the zero-based n-th day.
  struct Day {
    enum class Kind { kWeekdayOfMonth, kDayWithoutLeap, kDayOfYear } kind = Kind::kDayOfYear;
    unsigned month = 1;
    unsigned week = 1;
    unsigned weekday = 0;
    unsigned number = 0;
    std::chrono::seconds time{7200};  // local time of day of the change
  };
  [[nodiscard]] static date::sys_days dayIn(const Day& day, date::year year);
  [[nodiscard]] date::sys_seconds summerStart(date::year year) const;
  [[nodiscard]] date::sys_seconds summerEnd(date::year year) const;
  [[nodiscard]] date::sys_info standardPeriod() const;

  std::string standardName_;
  std::string summerName_;
  std::chrono::seconds standardOffset_{0};  // east of Greenwich
  std::chrono::seconds summerOffset_{0};
  bool hasSummer_ = false;
  Day start_;
  Day end_;
};

}  // namespace velorin::zones
