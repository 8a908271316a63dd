/*
 * Runs the form's field parsers over tables of typed answers and compares acceptance, value and
 * echo with what each row expects. An empty echo means that the text stays as typed; otherwise the
 * echo is the text to record in its place. Numeric fields go through expectNumberCases and
 * one-letter fields through expectLetterCases, while names, dates and the confirmation have loops
 * of their own. Value and echo are mostly compared for accepted answers only. The tests share
 * nothing but constants and helpers, so they can run in any order.
 */
#include "entry/fields.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/birth_record.hpp"
#include "maths/angle_math.hpp"

namespace velorin::entry {
namespace {

// Hours and degrees come out of one hh.mm conversion: a few roundings of a real.
constexpr double kConversionTolerance = 1e-12;

// In a refused row the value 0 and the empty echo are fillers: the helper stops before it compares
// them.
struct NumberCase {
  std::string answer;
  bool accepted;
  double value;      // when accepted
  const char* echo;  // "" when the answer stays as typed
};

// The parser's type is a template parameter so that plain functions and lambdas both fit.
// Longitude and latitude need the place as a second argument, and their tests bind it in a lambda.
template <typename Parse>
void expectNumberCases(Parse parse, const std::vector<NumberCase>& cases) {
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    const FieldResult<double> result = parse(c.answer);
    // A failed ASSERT in a helper returns from the helper alone. The remaining rows of this table
    // are dropped, but a second table in the same test still runs.
    ASSERT_EQ(result.accepted, c.accepted);
    if (!c.accepted) continue;
    EXPECT_NEAR(result.value, c.value, kConversionTolerance);
    EXPECT_EQ(result.echo, c.echo);
  }
}

TEST(Fields, CharacterCountCountsCodePoints) {
  EXPECT_EQ(characterCount(""), 0U);
  EXPECT_EQ(characterCount("1.1.1950"), 8U);
  // In UTF-8 three of these four letters take two bytes each, so a count of bytes would give 7.
  EXPECT_EQ(characterCount("\u0141\u00F3d\u017A"), 4U);  // "Łódź"
  // One code point of three bytes in UTF-8.
  EXPECT_EQ(characterCount("\u2550"), 1U);               // the double rule
}

TEST(Fields, NameAndPlaceTakeAnythingAndDashAnEmptyAnswer) {
  // The braced list deduces one function pointer type, so both parsers must keep the same
  // signature for this loop to compile.
  for (const auto parse : {parseName, parsePlace}) {
    // clang-format off
    const struct {
      std::string answer;
      std::string_view value;
      std::string_view echo;
    } kCases[] = {
        {"", "-", "-"},
        {"Anna Maria", "Anna Maria", ""},
        {"  ", "  ", ""},
        {"-", "-", ""},
        {std::string(49, 'x'), std::string_view("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"),
         ""},
    };
    // clang-format on
    for (const auto& c : kCases) {
      SCOPED_TRACE("answer \"" + c.answer + "\"");
      // The value is a view, so the text it may point into has to outlive it. That is why the
      // table owns its answers as strings and the parser gets c.answer, not a temporary.
      const FieldResult<std::string_view> result = parse(c.answer);
      EXPECT_TRUE(result.accepted);
      EXPECT_EQ(result.value, c.value);
      EXPECT_EQ(result.echo, c.echo);
      // Answer and echo together must give back the value. For "" the echo "-" is recorded; for
      // "Anna Maria" the echo is empty and the typed text itself is recorded. A typed "-" needs no
      // echo, because it already is the text to record.
      EXPECT_EQ(recordedText(c.answer, result.echo), c.value);
    }
  }
}

// A date has to pass its shape and then the calendar. "1.1.1950" has the minimum of 8 characters,
// and ten points have a permitted length but too many separators. February has 29 days in 1996 and
// 2000 but 28 in 1800 and 1900, since a century year is a leap year only when 400 divides it. The
// parts are read more loosely than the numeric fields read theirs: a blank inside, a plus sign or
// an exponent passes, and "&37" gives 3 x 8 + 7 = 31.
TEST(Fields, DateIsACalendarDayOf1800To2099) {
  // clang-format off
  const struct {
    const char* answer;
    bool accepted;
    // Left at zeros in refused rows, where it is not compared.
    CalendarDate date;
  } kCases[] = {
      {"1.1.1950", true, {1, 1, 1950}},
      {"01.01.1950", true, {1, 1, 1950}},
      {"29.02.2000", true, {29, 2, 2000}},
      {"29.02.1996", true, {29, 2, 1996}},
      {"31.12.2099", true, {31, 12, 2099}},
      {"1.1.1800", true, {1, 1, 1800}},
      {"28.02.1900", true, {28, 2, 1900}},
      {"30.04.1950", true, {30, 4, 1950}},
      {"31.07.1950", true, {31, 7, 1950}},
      // The parts keep the conversion's freedom.
      {"1 2.1.1950", true, {12, 1, 1950}},
      {"+1.+1.1950", true, {1, 1, 1950}},
      {"&37.1.1950", true, {31, 1, 1950}},
      {"01.01.2E3", true, {1, 1, 2000}},
      {"1.1.2E3", false, {}},  // 7 characters
      {"1.1.1950x", true, {1, 1, 1950}},
      // Shape: 8 to 10 characters, exactly two points.
      {"1.1.50", false, {}},
      {"1-1-1950", false, {}},
      {"1.1.1950.", false, {}},
      {"1.1.19500", false, {}},  // the year 19500
      {"01.01.19500", false, {}},
      {"", false, {}},
      {"..........", false, {}},
      // Calendar rules.
      {"31.04.1950", false, {}},
      {"31.06.1950", false, {}},
      {"31.09.1950", false, {}},
      {"31.11.1950", false, {}},
      {"29.02.1900", false, {}},
      {"29.02.1800", false, {}},
      {"29.02.1999", false, {}},
      {"30.02.2000", false, {}},
      {"0.1.1950", false, {}},
      {"32.1.1950", false, {}},
      {"1.0.1950", false, {}},
      {"1.13.1950", false, {}},
      {"-1.1.1950", false, {}},
      {"1.1.1799", false, {}},
      {"1.1.2100", false, {}},
      // A part too large for a real.
      {"1.1.1E999", false, {}},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.answer);
    const FieldResult<CalendarDate> result = parseDate(c.answer);
    ASSERT_EQ(result.accepted, c.accepted);
    // Checked before refused rows are skipped: a date has no echo in either case.
    EXPECT_TRUE(result.echo.empty());
    if (!c.accepted) continue;
    EXPECT_EQ(result.value.day, c.date.day);
    EXPECT_EQ(result.value.month, c.date.month);
    EXPECT_EQ(result.value.year, c.date.year);
  }
}

TEST(Fields, DateLengthCountsCharactersNotBytes) {
  // Eight characters in ten bytes: long enough, and the year 1950 ends at "é".
  EXPECT_TRUE(parseDate("1.1.1950").accepted);
  // Seven plain characters and one "é" of two bytes make eight characters. The length is therefore
  // enough, and the refusal has to come from the year being below 1800.
  const FieldResult<CalendarDate> accented = parseDate("1.1.195\xC3\xA9");
  EXPECT_FALSE(accented.accepted);  // the year 195
  // This sits on the upper limit of ten characters; a limit applied to bytes would refuse it.
  const FieldResult<CalendarDate> eight = parseDate("1.1.1950\xC3\xA9\xC3\xA9");
  ASSERT_TRUE(eight.accepted);  // 10 characters, 12 bytes
  EXPECT_EQ(eight.value.year, 1950);
  EXPECT_FALSE(parseDate("1.1.1950\xC3\xA9\xC3\xA9\xC3\xA9").accepted);  // 11 characters
}

// The two digits after the point are minutes, and a single digit stands for tens: "12.5" is 12.50,
// so 12 + 50/60 hours, and "12.6" is refused like "12.60" for its sixty minutes. "23.591" means
// 59.1 minutes and is refused although that is below sixty. A lone point or minus counts as zero,
// but blanks, a plus sign and exponents are refused, unlike in a date. The 400 nines exceed the
// range of a double and must end as a refusal too.
TEST(Fields, TimeOfBirthIsHhmmBelow24) {
  // clang-format off
  const std::vector<NumberCase> kCases = {
      {"", true, 12.0, "12.00"},
      {"23.59", true, 23 + 59 / 60.0, ""},
      {"12.5", true, 12 + 50 / 60.0, ""},
      {"12.30", true, 12.5, ""},
      {"0", true, 0.0, ""},
      {"-0", true, 0.0, ""},
      {".", true, 0.0, ""},
      {"-", true, 0.0, ""},
      {".59", true, 59 / 60.0, ""},
      {"24", false, 0, ""},
      {"24.00", false, 0, ""},
      {"12.60", false, 0, ""},
      {"12.6", false, 0, ""},
      {"23.591", false, 0, ""},
      {"-1", false, 0, ""},
      {"-0.01", false, 0, ""},
      {"12:30", false, 0, ""},
      {" 12", false, 0, ""},
      {"12 ", false, 0, ""},
      {"+1", false, 0, ""},
      {"1E1", false, 0, ""},
      {std::string(400, '9'), false, 0, ""},
  };
  // clang-format on
  expectNumberCases(parseTime, kCases);
}

// The sign covers the minutes as well: "-5.30" is -(5 + 30/60) = -5.5, not -4.5. Both limits are
// included, so "12" and "-12" pass while one minute beyond, "-12.01", does not.
TEST(Fields, TimezoneIsHhmmWithin12Hours) {
  // clang-format off
  const std::vector<NumberCase> kCases = {
      {"", true, 3.0, "3"},
      {"-5.30", true, -5.5, ""},
      {"5.45", true, 5.75, ""},
      {"-12", true, -12.0, ""},
      {"12", true, 12.0, ""},
      {"0", true, 0.0, ""},
      {"12.30", false, 0, ""},
      {"-12.01", false, 0, ""},
      {"13", false, 0, ""},
      {"5.60", false, 0, ""},
      {"+1", false, 0, ""},
      {" 1", false, 0, ""},
      {"3h", false, 0, ""},
  };
  // clang-format on
  expectNumberCases(parseTimeZone, kCases);
}

// The offsets are typed in hours and minutes: 0.30, 1, 1.30 and 2 give 0.5, 1, 1.5 and 2 hours.
// "0.5" is therefore refused, since it means fifty minutes. Text that is no number is worth 0 and
// passes as no daylight saving, which is why " 0" is accepted and " 1" is not.
TEST(Fields, DaylightSavingIsZeroOrOneOfFourOffsets) {
  // clang-format off
  const std::vector<NumberCase> kCases = {
      // Any text worth 0 becomes "-".
      {"", true, 0.0, "-"},
      {"0", true, 0.0, "-"},
      {"0.00", true, 0.0, "-"},
      {"-0", true, 0.0, "-"},
      {"abc", true, 0.0, "-"},
      {"-", true, 0.0, "-"},
      {" 0", true, 0.0, "-"},
      {"1", true, 1.0, ""},
      {"0.30", true, 0.5, ""},
      {".3", true, 0.5, ""},
      {"1.3", true, 1.5, ""},
      {"1.30", true, 1.5, ""},
      {"2.00", true, 2.0, ""},
      {"2", true, 2.0, ""},
      // Compared as values: a text that converts to the real of "1.3" is 1.3.
      {"1.3000000000000000001", true, 1.5, ""},
      {"0.5", false, 0, ""},
      {"1.5", false, 0, ""},
      {"3", false, 0, ""},
      {"-1", false, 0, ""},
      {"0.31", false, 0, ""},
      {" 1", false, 0, ""},
      {"1E0", false, 0, ""},
      {"1E999", false, 0, ""},
  };
  // clang-format on
  expectNumberCases(parseDaylightSaving, kCases);
}

// "-" is the place that parsePlace gives for an empty answer, so only a birth without a place gets
// the default of 5 degrees. Minutes count towards the limit: "180" passes and "180.01" does not.
TEST(Fields, LongitudeIsDdmmWithin180Degrees) {
  // clang-format off
  const std::vector<NumberCase> kWithoutPlace = {
      {"", true, 5.0, "5.00"},
      {"4.54", true, 4.9, ""},
      {"-73.59", true, -(73 + 59 / 60.0), ""},
      {"180", true, 180.0, ""},
      {"-180.00", true, -180.0, ""},
      {"180.30", false, 0, ""},
      {"180.01", false, 0, ""},
      {"4.60", false, 0, ""},
      {"5 ", false, 0, ""},
      {"E5", false, 0, ""},
  };
  // The default belongs to an empty place only.
  const std::vector<NumberCase> kWithPlace = {
      {"", false, 0, ""},
      {"4.54", true, 4.9, ""},
  };
  // clang-format on
  expectNumberCases([](std::string_view a) { return parseLongitude(a, "-"); }, kWithoutPlace);
  // With a place given, an empty longitude is refused, so the default cannot end up beside a named
  // town.
  expectNumberCases([](std::string_view a) { return parseLongitude(a, "Amsterdam"); }, kWithPlace);
}

// Typed as degrees and minutes and limited in degrees, but returned in radians: "52.22" is 52 +
// 22/60 = 52.3667 degrees, about 0.914 radians. The limit of 67 is included on both sides.
TEST(Fields, LatitudeIsDdmmWithin67DegreesInRadians) {
  // clang-format off
  const std::vector<NumberCase> kWithoutPlace = {
      {"", true, maths::degToRad(52.0), "52.00"},
      {"67", true, maths::degToRad(67.0), ""},
      {"-67", true, maths::degToRad(-67.0), ""},
      {"52.22", true, maths::degToRad(52 + 22 / 60.0), ""},
      {"-33.52", true, maths::degToRad(-(33 + 52 / 60.0)), ""},
      {"67.01", false, 0, ""},
      {"68", false, 0, ""},
      {"52.60", false, 0, ""},
  };
  // A place of one blank is a place given.
  const std::vector<NumberCase> kWithPlace = {
      {"", false, 0, ""},
      {"52", true, maths::degToRad(52.0), ""},
  };
  // clang-format on
  expectNumberCases([](std::string_view a) { return parseLatitude(a, "-"); }, kWithoutPlace);
  expectNumberCases([](std::string_view a) { return parseLatitude(a, " "); }, kWithPlace);
}

// One field's answers of one letter: whether each is accepted, its value and
// its echo.
template <typename Value>
struct LetterCase {
  const char* answer;
  bool accepted;
  // An enumeration for the house system, a plain int for the output mode.
  Value value;
  const char* echo;
};

// Taking the array by reference lets the compiler deduce its length N, so rows can be added
// without a count to maintain.
template <typename Value, std::size_t N>
void expectLetterCases(FieldResult<Value> (*parse)(std::string_view), const char* field,
                       const LetterCase<Value> (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(field) + " \"" + c.answer + "\"");
    const FieldResult<Value> result = parse(c.answer);
    ASSERT_EQ(result.accepted, c.accepted);
    if (!c.accepted) continue;
    EXPECT_EQ(result.value, c.value);
    EXPECT_EQ(result.echo, c.echo);
  }
}

// Placidus is the one system with an echo: "", "P" and "p" all become "p", while "K" and "k" stay
// as typed. For the output mode only the empty answer is echoed. The answer must be exactly one
// letter, so a blank beside it or the full word is refused.
TEST(Fields, HouseSystemAndOutputModeTakeOneLetter) {
  using houses::HouseSystem;
  // Fills the value of refused rows, which the helper does not compare.
  constexpr HouseSystem kNone{};
  // clang-format off
  const LetterCase<HouseSystem> kHouseCases[] = {
      {"", true, HouseSystem::placidus, "p"},  {"P", true, HouseSystem::placidus, "p"},
      {"p", true, HouseSystem::placidus, "p"}, {"K", true, HouseSystem::koch, ""},
      {"k", true, HouseSystem::koch, ""},      {"E", true, HouseSystem::equal, ""},
      {"e", true, HouseSystem::equal, ""},     {"x", false, kNone, ""},
      {"pl", false, kNone, ""},                {" p", false, kNone, ""},
      {"p ", false, kNone, ""},                {"placidus", false, kNone, ""},
  };
  const LetterCase<int> kOutputCases[] = {
      {"", true, kScreenMode, "s"},   {"S", true, kScreenMode, ""},
      {"s", true, kScreenMode, ""},   {"P", true, kPrintMode, ""},
      {"p", true, kPrintMode, ""},    {"x", false, 0, ""},
      {" s", false, 0, ""},           {"screen", false, 0, ""},
      {"print", false, 0, ""},
  };
  // clang-format on
  expectLetterCases(parseHouseSystem, "house system", kHouseCases);
  expectLetterCases(parseOutputMode, "screen or print", kOutputCases);
}

TEST(Fields, OnlyEmptyOrYConfirmsTheData) {
  for (const char* answer : {"", "Y", "y"}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(confirmsData(answer));
  }
  // The result is a plain bool, so an unknown answer such as "x" cannot be told from "n", and even
  // "yes" does not confirm.
  for (const char* answer : {"n", "N", "no", "yes", " y", "y ", "x", "YY"}) {
    SCOPED_TRACE(answer);
    EXPECT_FALSE(confirmsData(answer));
  }
}

}  // namespace
}  // namespace velorin::entry
