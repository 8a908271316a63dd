/*
 * Turns typed answers of the birth-data form into a verdict, a converted value and an optional
 * echo, keeping no state between calls. Time, timezone and coordinate answers share one path: an
 * empty answer may be swapped for a default text, which then passes the same checks as a typed one
 * before conversion. The coordinate rules also take the recorded place text, so the place has to
 * be answered before them. names.cpp runs some of these rules again on texts it builds from a
 * named zone or place, so a changed limit applies there too.
 */
#include "entry/fields.hpp"

#include <cmath>
#include <optional>

#include "console/utf8.hpp"
#include "entry/birth_record.hpp"
#include "maths/angle_math.hpp"
#include "text/number_text.hpp"

namespace velorin::entry {

using text::checkNumericText;
using text::passesMinutesTest;
using text::textToNumber;

namespace {

// Doubles as the marker for "no place given" in parseDegrees; names.cpp compares the place with
// its own "-" literal, so the two must change together.
constexpr std::string_view kNoText = "-";

// The value is only default-constructed here, so callers must test accepted before using it.
template <typename Value>
FieldResult<Value> rejected() noexcept {
  return FieldResult<Value>{};
}

template <typename Value>
FieldResult<Value> accepted(Value value, std::string_view echo = {}) noexcept {
  return FieldResult<Value>{true, value, echo};
}

// For a typed answer the value is a view into the caller's text, which must outlive it; the dash
// is a constant.
FieldResult<std::string_view> textOrDash(std::string_view answer) noexcept {
  if (answer.empty()) return accepted(kNoText, kNoText);
  return accepted(answer);
}

// True when the hint ends in "default " and the text shown for an empty
// answer: the default itself, or a whole-hours default with ".00".
constexpr bool announcesDefault(std::string_view hint, std::string_view text) noexcept {
  constexpr std::string_view kWord = "default ";
  const std::size_t at = hint.rfind(kWord);
  if (at == std::string_view::npos) return false;
  const std::string_view shown = hint.substr(at + kWord.size());
  return shown == text || (shown.starts_with(text) && shown.substr(text.size()) == ".00");
}
// These stop the build when a hint and its default drift apart: "default 3.00" matches "3" through
// the ".00" case. Daylight saving is not checked, as an empty answer there echoes "-".
static_assert(announcesDefault(kTimeZoneHint, kTimeZoneDefault));
static_assert(announcesDefault(kHouseSystemHint, kHouseSystemDefault));
static_assert(announcesDefault(kOutputModeHint, kOutputModeDefault));

bool isWholeNumber(double x) noexcept { return std::floor(x) == x; }

// Enough only for 1800 to 2099: 2000 is rightly a leap year, but 2100 would count as one too, so
// raising kLastYear needs a fuller rule.
bool isLeapYear(double year) noexcept {
  return std::fmod(year, 4.0) == 0.0 && year != 1800.0 && year != 1900.0;
}

double daysInMonth(double month, double year) noexcept {
  if (month == 2.0) return isLeapYear(year) ? 29.0 : 28.0;
  if (month == 4.0 || month == 6.0 || month == 9.0 || month == 11.0) return 30.0;
  return 31.0;
}

// An hh.mm or dd.mm answer (after its default): the numeric-text check, the
// conversion and the minutes test, which every such field applies. Nothing
// when any of them fails.
std::optional<double> readHhmm(std::string_view text) noexcept {
  if (!checkNumericText(text)) return std::nullopt;
  const std::optional<double> v = textToNumber(text);
  if (!v || !passesMinutesTest(text)) return std::nullopt;
  // Still in hh.mm form, where 1.30 means an hour and a half; callers convert it with hhmmToHours.
  return v;
}

// An empty answer after an empty place takes the field's default.
struct Defaulted {
  std::string_view text;
  std::string_view echo;
};

Defaulted defaultWhenEmpty(std::string_view answer, std::string_view fallback) noexcept {
  if (answer.empty()) return {fallback, fallback};
  return {answer, {}};
}

// A coordinate as dd.mm, at most limitDegrees either way; empty gives the
// default only when the recorded place is "-". Value: decimal degrees.
FieldResult<double> parseDegrees(std::string_view answer, std::string_view placeText,
                                 std::string_view defaultText, double limitDegrees) noexcept {
  const Defaulted input =
      placeText == kNoText ? defaultWhenEmpty(answer, defaultText) : Defaulted{answer, {}};
  const std::optional<double> v = readHhmm(input.text);
  // The limit is compared with the dd.mm number before conversion, so for latitude 67.00 passes
  // and 67.01 does not.
  if (!v || std::fabs(*v) > limitDegrees) return rejected<double>();
  return accepted(maths::hhmmToHours(*v), input.echo);
}

}  // namespace

// Counts the bytes that start a character, so "München" gives 7 although it takes 8 bytes.
std::size_t characterCount(std::string_view text) noexcept {
  std::size_t count = 0;
  for (const char c : text) {
    if (!console::isContinuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

FieldResult<std::string_view> parseName(std::string_view answer) noexcept {
  return textOrDash(answer);
}

FieldResult<CalendarDate> parseDate(std::string_view answer) noexcept {
  const std::size_t length = characterCount(answer);
  // The shortest date is like "1.1.1950", the longest like "31.12.2099".
  if (length < 8 || length > 10) return rejected<CalendarDate>();
  const std::size_t firstPoint = answer.find('.');
  if (firstPoint == std::string_view::npos) return rejected<CalendarDate>();
  const std::size_t secondPoint = answer.find('.', firstPoint + 1);
  if (secondPoint == std::string_view::npos ||
      answer.find('.', secondPoint + 1) != std::string_view::npos) {
    return rejected<CalendarDate>();
  }
  const std::optional<double> day = textToNumber(answer.substr(0, firstPoint));
  const std::optional<double> month =
      textToNumber(answer.substr(firstPoint + 1, secondPoint - firstPoint - 1));
  const std::optional<double> year = textToNumber(answer.substr(secondPoint + 1));
  if (!day || !month || !year) return rejected<CalendarDate>();
  if (!isWholeNumber(*day) || !isWholeNumber(*month) || !isWholeNumber(*year)) {
    return rejected<CalendarDate>();
  }
  if (*month < 1.0 || *month > 12.0) return rejected<CalendarDate>();
  // Must come before the day check, because isLeapYear holds only within these years.
  if (*year < kFirstYear || *year > kLastYear) return rejected<CalendarDate>();
  if (*day < 1.0 || *day > daysInMonth(*month, *year)) return rejected<CalendarDate>();
  return accepted(CalendarDate{*day, *month, *year});
}

FieldResult<double> parseTime(std::string_view answer) noexcept {
  const Defaulted input = defaultWhenEmpty(answer, kTimeDefault);
  const std::optional<double> v = readHhmm(input.text);
  // 23.59 passes and 24.00 is refused: midnight is entered as 0.
  if (!v || *v < 0.0 || *v >= 24.0) return rejected<double>();
  return accepted(maths::hhmmToHours(*v), input.echo);
}

FieldResult<double> parseTimeZone(std::string_view answer) noexcept {
  const Defaulted input = defaultWhenEmpty(answer, kTimeZoneDefault);
  const std::optional<double> v = readHhmm(input.text);
  if (!v) return rejected<double>();
  const double hours = maths::hhmmToHours(*v);
  // Tested after conversion, in decimal hours; exactly 12 either way is still accepted.
  if (std::fabs(hours) > kTimeZoneLimitHours) return rejected<double>();
  return accepted(hours, input.echo);
}

FieldResult<double> parseDaylightSaving(std::string_view answer) noexcept {
  const std::optional<double> v = textToNumber(answer);
  if (!v) return rejected<double>();
  // Comes before the numeric-text check so that an empty answer or a word worth 0 is accepted as
  // no daylight saving instead of being refused.
  if (*v == 0.0) return accepted(0.0, kNoText);
  if (!checkNumericText(answer)) return rejected<double>();
  // The four offsets, as the conversion reads their hh.mm texts.
  for (const std::string_view allowed : {".3", "1", "1.3", "2"}) {
    // Exact comparison works because both sides come from textToNumber; "1.30" equals "1.3" and
    // gives 1.5 hours. No minutes test is needed with only four values allowed.
    if (*v == textToNumber(allowed)) return accepted(maths::hhmmToHours(*v));
  }
  return rejected<double>();
}

FieldResult<std::string_view> parsePlace(std::string_view answer) noexcept {
  return textOrDash(answer);
}

FieldResult<double> parseLongitude(std::string_view answer, std::string_view placeText) noexcept {
  return parseDegrees(answer, placeText, kLongitudeDefault, kLongitudeLimitDegrees);
}

FieldResult<double> parseLatitude(std::string_view answer, std::string_view placeText) noexcept {
  FieldResult<double> latitude =
      parseDegrees(answer, placeText, kLatitudeDefault, kLatitudeLimitDegrees);
  // Converted only after the limit was tested in degrees; longitude stays in degrees, so the two
  // values must not be mixed.
  if (latitude.accepted) latitude.value = maths::degToRad(latitude.value);
  return latitude;
}

FieldResult<houses::HouseSystem> parseHouseSystem(std::string_view answer) noexcept {
  using houses::HouseSystem;
  // A typed "P" is echoed as "p" too, while the letters for the other systems stay as typed.
  if (answer.empty() || answer == "P" || answer == "p")
    return accepted(HouseSystem::placidus, kHouseSystemDefault);
  if (answer == "K" || answer == "k") return accepted(HouseSystem::koch);
  if (answer == "E" || answer == "e") return accepted(HouseSystem::equal);
  return rejected<HouseSystem>();
}

FieldResult<int> parseOutputMode(std::string_view answer) noexcept {
  if (answer.empty()) return accepted(kScreenMode, kOutputModeDefault);
  if (answer == "S" || answer == "s") return accepted(kScreenMode);
  if (answer == "P" || answer == "p") return accepted(kPrintMode);
  return rejected<int>();
}

// The match is exact, so even "yes" makes enterBirthData return restart.
bool confirmsData(std::string_view answer) noexcept {
  return answer.empty() || answer == "Y" || answer == "y";
}

}  // namespace velorin::entry
