#include "text/number_text.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace velorin::text {
namespace {

// A text and the value textToNumber reads from it, the same to the bit: a
// zero must come out with the sign it is given here.
struct Reading {
  std::string text;
  double value;
};

void expectReadings(const std::vector<Reading>& readings) {
  for (const Reading& reading : readings) {
    SCOPED_TRACE(reading.text.substr(0, 40));
    const std::optional<double> value = textToNumber(reading.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, reading.value);
    EXPECT_EQ(std::signbit(*value), std::signbit(reading.value));
  }
}

TEST(TextToNumber, ReadsDecimalsAsTheNearestReal) {
  // The expected values are the compiler's own correctly rounded literals, so
  // equality is exact.
  // clang-format off
  expectReadings({
      {"358.4758", 358.4758},   {".01675", 0.01675},     {"-.4E-4", -.4E-4},
      {"0.1", 0.1},             {"23.59", 23.59},        {"-73.59", -73.59},
      {"+1", 1.0},              {"007", 7.0},            {"1.", 1.0},
      {"1E1", 10.0},            {"1e1", 10.0},           {"1D2", 100.0},
      {"1d-2", 0.01},           {"2.5E+3", 2500.0},      {"0.0059E2", 0.59},
      {"1.7976931348623157E308", DBL_MAX},               {"4.9E-324", 4.9E-324},
      {"2.2250738585072011E-308", 2.2250738585072011E-308},
      // 2^53 + 1 lies halfway between two reals: the tie goes to the even one.
      {"9007199254740993", 9007199254740992.0},
  });
  // clang-format on
}

TEST(TextToNumber, IgnoresBlanksAndStopsAtTheFirstMisfit) {
  // clang-format off
  expectReadings({
      // Blanks, tabs, CR and LF vanish anywhere in a decimal.
      {" 1 2 ", 12.0},
      {"1\t2\r\n", 12.0},
      {"- 5", -5.0},
      {"1 . 5", 1.5},
      {"1 E 2", 100.0},
      {"1 E - 2", 0.01},
      // Reading stops where the pattern ends.
      {"12:30", 12.0},
      {"1.2.3", 1.2},
      {"1-1-1950", 1.0},
      {"5-", 5.0},
      {"1E5E3", 1e5},
      {"12abc", 12.0},
      {"3\xC3\xA9", 3.0},
      // An exponent without digits is not an exponent.
      {"1E", 1.0},
      {"1E+", 1.0},
      {"1Ex", 1.0},
      {"2D-", 2.0},
      // No digits: the value 0.
      {"", 0.0},
      {"-", 0.0},
      {".", 0.0},
      {"-.", 0.0},
      {"+", 0.0},
      {"+-5", 0.0},
      {"abc", 0.0},
      {"E5", 0.0},
      {".E5", 0.0},
      {"   ", 0.0},
      {std::string(1, '\0') + "5", 0.0},
  });
  // clang-format on
}

TEST(TextToNumber, ReadsAmpersandIntegers) {
  // clang-format off
  expectReadings({
      {"&H10", 16.0},   {"&h1f", 31.0},    {"&HFFFF", 65535.0}, {"&H1G", 1.0},
      {"&O17", 15.0},   {"&o17", 15.0},    {"&17", 15.0},       {"&8", 0.0},
      {"&O9", 0.0},     {"  &H10", 16.0},  {"\t&10", 8.0},
      // No digits after the "&" prefix, or a blank right after it: 0.
      {"&", 0.0},       {"&H", 0.0},       {"&O", 0.0},         {"&H 10", 0.0},
      {"& 17", 0.0},    {"&H-1", 0.0},
      {"&HFFFFFFFFFFFFFFFF", 18446744073709551615.0},
      {"&H10000000000000000", 18446744073709551616.0},
  });
  // clang-format on
}

TEST(TextToNumber, ZeroIsNeverNegative) {
  expectReadings({{"-0", 0.0}, {"-0.00", 0.0}, {"-", 0.0}, {"-0E5", 0.0}, {"-1E-999", 0.0}});
}

TEST(TextToNumber, FailsOnlyWhenTheValueIsTooLarge) {
  const std::string nines(400, '9');
  for (const std::string& text :
       {std::string("1E999"), std::string("-1E999"), std::string("1.8E308"),
        std::string("1E99999999999999999999"), std::string(".1E311"), nines,
        "&H" + std::string(300, 'F'), "&" + std::string(400, '7')}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(textToNumber(text).has_value());
  }
  // Tiny values round to zero instead.
  expectReadings({{"1E-999", 0.0}, {"1E-99999999999999999999", 0.0}, {"2E-324", 0.0}});
}

TEST(TextToNumber, LongDigitStringsRoundCorrectly) {
  // clang-format off
  expectReadings({
      {"1" + std::string(300, '0'), 1e300},
      {std::string(1000, '0') + "7", 7.0},
      {"0." + std::string(400, '0') + "1E401", 1.0},
      {"1" + std::string(1000, '0') + "E-1000", 1.0},
      // Just above the tie between 2^53 and 2^53 + 2, with the deciding digit
      // far behind the first hundreds: rounds up.
      {"9007199254740993." + std::string(900, '0') + "1", 9007199254740994.0},
      // The same text without that digit is the exact tie: rounds to even.
      {"9007199254740993." + std::string(900, '0'), 9007199254740992.0},
  });
  // clang-format on
}

TEST(CheckNumericText, AcceptsDigitsOnePointAndALeadingMinus) {
  // clang-format off
  const struct {
    const char* text;
    bool accepted;
  } kCases[] = {
      {"0", true},      {"12.30", true},  {"-5.30", true},  {"-", true},
      {".", true},      {"-.", true},     {"007", true},    {"", false},
      {"+1", false},    {" 1", false},    {"1 ", false},    {"1.2.3", false},
      {"1-", false},    {"--1", false},   {"1e5", false},   {"12:30", false},
      {"&H10", false},  {"\xC3\xA9", false},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(checkNumericText(c.text), c.accepted);
  }
}

TEST(PassesMinutesTest, JudgesTheFractionOnTheDecimalAsWritten) {
  // clang-format off
  const struct {
    std::string text;
    bool passes;
  } kCases[] = {
      {".59", true},       {"0.59", true},      {"12.590", true},   {"23.59", true},
      {"-73.59", true},    {"12.5", true},      {"5.3", true},      {"180.30", true},
      {"67.01", true},     {"0", true},         {"", true},         {"-", true},
      {"12.00", true},     {".591", false},     {".6", false},      {"12.60", false},
      {"12.6", false},     {"-4.60", false},    {"12.5900001", false},
      {"23.99", false},
      // The value written, not the digits' places in the text.
      {"1E1", true},       {"1.55E1", true},    {"1.56E1", false},  {"5.9E-1", true},
      {"5.91E-1", false},  {"0.0059E2", true},  {"0.00591E2", false}, {"59E-2", true},
      {".5 9", true},      {". 6", false},      {"1E-999", true},   {"1E400", true},
      {"&H10", true},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(passesMinutesTest(c.text), c.passes);
  }
}

TEST(PassesMinutesTest, SeesADeviationFarBehindThePoint) {
  EXPECT_TRUE(passesMinutesTest("1.59" + std::string(900, '0')));
  EXPECT_FALSE(passesMinutesTest("1.59" + std::string(900, '0') + "1"));
}

}  // namespace
}  // namespace velorin::text
