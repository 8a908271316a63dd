// Arbitrary bytes as answers of every field: nothing may crash, and whatever
// a field accepts is finite and inside that field's range.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "entry/birth_record.hpp"
#include "entry/fields.hpp"
#include "maths/angle_math.hpp"
#include "text/number_text.hpp"

namespace {

using namespace velorin::entry;
using namespace velorin::text;

// Aborts instead of returning an error, since a crash is what makes the fuzzer keep the input.
// Unlike assert, it also works in builds with NDEBUG.
void require(bool condition, const char* what, std::string_view text) {
  if (condition) return;
  // A string_view has no terminating null, so the length goes in as the precision, which printf
  // expects as an int.
  std::fprintf(stderr, "invariant broken: %s for \"%.*s\"\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

// The minutes test read straight off a text that passed checkNumericText: the
// digits after the point, compared with "59" digit by digit.
bool minutesOfPlainText(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return true;
  const std::string_view fraction = text.substr(point + 1);
  // Missing digits count as 0, so "12.5" is read as 50 minutes and "12." as none.
  const char first = fraction.size() > 0 ? fraction[0] : '0';
  const char second = fraction.size() > 1 ? fraction[1] : '0';
  if (first != '5') return first < '5';
  if (second != '9') return second < '9';
  // Reached only when the fraction starts with 59: "12.590" passes, while "12.5901" is above 59
  // and fails.
  return fraction.find_first_not_of('0', 2) == std::string_view::npos;
}

// Days of a month of the Gregorian years 1800 to 2099.
double monthLength(double month, double year) {
  // Dividing by 4 is enough here because 1800 and 1900 are excluded by name and 2000 is a leap
  // year. Outside 1800 to 2099 the rule does not hold.
  if (month == 2) return (std::fmod(year, 4.0) == 0.0 && year != 1800 && year != 1900) ? 29 : 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

void checkConversions(std::string_view text) {
  const std::optional<double> value = textToNumber(text);
  if (value) {
    require(std::isfinite(*value), "textToNumber gives a finite real", text);
    // -0.0 compares equal to 0.0, so the sign bit has to be read separately.
    require(!(*value == 0.0 && std::signbit(*value)), "zero is never negative", text);
  }
  if (checkNumericText(text)) {
    // Equal find and rfind mean at most one point, since both give npos when there is none. The
    // search for '-' starts at 1 to allow a leading sign: "-1.5" passes and "1-2" does not.
    require(!text.empty() && text.find_first_not_of("0123456789.-") == std::string_view::npos &&
                text.find('.') == text.rfind('.') && text.find('-', 1) == std::string_view::npos,
            "checkNumericText accepts only its alphabet", text);
    // (A value too large for a real fails the test whatever its fraction.)
    if (value) {
      require(passesMinutesTest(text) == minutesOfPlainText(text),
              "minutes test agrees with the digits after the point", text);
    }
    // Against the C library on the same plain decimal ("-", "." and "-." are 0).
    const std::string copy(text);
    // strtod needs a terminated string, hence the copy. The alphabet checked above has no exponent
    // or hex letters, so both conversions see a plain decimal.
    const double expected = std::strtod(copy.c_str(), nullptr);
    if (std::isinf(expected)) {
      require(!value, "overflow is detected", text);
    } else {
      // The comparison is exact, without a tolerance. Accepted text must also yield a value unless
      // it overflows, as a run of 400 nines does.
      require(value && *value == (expected == 0.0 ? 0.0 : expected),
              "textToNumber is the nearest real", text);
    }
  } else {
    (void)passesMinutesTest(text);
  }
}

// Feeds the same answer to every field parser, whichever field it would suit. Only the longitude
// and latitude parsers also look at the place.
void checkFields(std::string_view answer, std::string_view placeText) {
  const auto name = parseName(answer);
  require(name.accepted && !name.value.empty(), "a name is always recorded", answer);

  const auto date = parseDate(answer);
  if (date.accepted) {
    const CalendarDate& d = date.value;
    // Whole parts are required first because monthLength compares the month for equality. A NaN
    // fails here too, as it never equals itself.
    require(std::floor(d.day) == d.day && std::floor(d.month) == d.month &&
                std::floor(d.year) == d.year,
            "date parts are whole", answer);
    require(d.month >= 1 && d.month <= 12 && d.year >= 1800 && d.year <= 2099 && d.day >= 1,
            "date within range", answer);
    require(d.day <= monthLength(d.month, d.year), "day within the month", answer);
    // Counted in characters: 1.1.1800 has 8 and 31.12.2099 has 10.
    require(characterCount(answer) >= 8 && characterCount(answer) <= 10, "date length", answer);
  }

  const auto time = parseTime(answer);
  if (time.accepted) {
    require(std::isfinite(time.value) && time.value >= 0 && time.value < 24, "time range", answer);
  }

  const auto zone = parseTimeZone(answer);
  if (zone.accepted) {
    require(std::isfinite(zone.value) && zone.value >= -12 && zone.value <= 12, "zone range",
            answer);
  }

  const auto saving = parseDaylightSaving(answer);
  if (saving.accepted) {
    const double h = saving.value;
    require(h == 0 || h == 0.5 || h == 1 || h == 1.5 || h == 2, "daylight saving offset", answer);
    // Comparing the two conditions checks both directions: zero must show "-", and no other offset
    // may.
    require((h == 0) == (saving.echo == "-"), "a zero offset shows \"-\"", answer);
  }

  const auto place = parsePlace(answer);
  require(place.accepted && !place.value.empty(), "a place is always recorded", answer);

  const auto longitude = parseLongitude(answer, placeText);
  if (longitude.accepted) {
    require(std::isfinite(longitude.value) && std::fabs(longitude.value) <= 180, "longitude range",
            answer);
  }

  const auto latitude = parseLatitude(answer, placeText);
  if (latitude.accepted) {
    // The latitude is in radians, about 1.1694 for 67 degrees, while the longitude above is in
    // degrees.
    require(std::isfinite(latitude.value) &&
                std::fabs(latitude.value) <= velorin::maths::degToRad(67.0),
            "latitude range", answer);
  }

  const auto house = parseHouseSystem(answer);
  if (house.accepted) {
    // An enum object can hold a value that matches no enumerator, so each permitted one is listed.
    require(house.value == velorin::houses::HouseSystem::placidus ||
                house.value == velorin::houses::HouseSystem::koch ||
                house.value == velorin::houses::HouseSystem::equal,
            "house system", answer);
  }

  const auto output = parseOutputMode(answer);
  if (output.accepted) {
    require(output.value == kScreenMode || output.value == kPrintMode, "output mode", answer);
  }

  (void)confirmsData(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkConversions(text);
  // The first byte chooses whether a place was given; the rest is the answer.
  if (size > 0) {
    // Only the lowest bit counts: a first byte of '1' (0x31) selects "-" and '0' (0x30) selects
    // "Delft".
    const std::string_view placeText = (data[0] & 1U) != 0 ? "-" : "Delft";
    checkFields(text.substr(1), placeText);
  }
  // The whole input is also tried as an answer, first byte included. This is the call that covers
  // empty input.
  checkFields(text, "-");
  return 0;
}
