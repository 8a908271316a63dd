#include "text/text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "maths/angle_math.hpp"
#include "support/reference_texts.hpp"

namespace velorin::text {
namespace {

using support::standardSigns;

template <class Number>
struct NumberCase {
  Number value;
  const char* text;
};

template <class Number, std::size_t N>
void expectNumberTexts(const NumberCase<Number> (&cases)[N]) {
  for (const NumberCase<Number>& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(numberToText(c.value).view()), c.text);
  }
}

TEST(NumberToText, SinglePrecision) {
  const NumberCase<float> kCases[] = {
      // the examples of the number rule
      {5.0f, " 5"},
      {-2.0f, "-2"},
      {29.0f, " 29"},
      {12.34f, " 12.34"},
      {0.45f, " .45"},
      {123.3f, " 123.3"},
      {1234567.0f, " 1234567"},
      {12345678.0f, " 1.234568E+07"},
      {1e7f, " 1E+07"},
      {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},
      {0.3f, " .3"},
      // the switch to the exponent form at seven digits
      {1e6f, " 1000000"},
      {9999999.0f, " 9999999"},
      {1.2e-7f, " 1.2E-07"},
      {1e-8f, " 1E-08"},
      {2.5e-5f, " .000025"},
      // halves round up, also where the nearest even digit is below
      {1234567.5f, " 1234568"},
      {1234568.5f, " 1234569"},
      {-1234568.5f, "-1234569"},
      // carries: 9999999.5 is the single 10^7; 0.99999995 is the single just below 1
      {9999999.5f, " 1E+07"},
      {0.99999995f, " .9999999"},
      {19.999998f, " 20"},
      // zeros of either sign, the extremes of the format
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
  };
  expectNumberTexts(kCases);
}

TEST(NumberToText, DoublePrecision) {
  const NumberCase<double> kCases[] = {
      {5.0, " 5"},
      {-2.0, "-2"},
      {29.0, " 29"},
      {1.0 / 3.0, " .3333333333333333"},
      {1e16, " 1D+16"},
      // the switch at sixteen digits
      {1e15, " 1000000000000000"},
      {9999999999999998.0, " 9999999999999998"},
      {1e-16, " .0000000000000001"},
      {1.5e-16, " 1.5D-16"},
      {1e-17, " 1D-17"},
      {12345678901234567890.0, " 1.234567890123457D+19"},
      // three exponent digits from 100 on
      {1e100, " 1D+100"},
      {1e-100, " 1D-100"},
      // half up at the seventeenth digit (1234567890123456.5 is exact)
      {1234567890123456.5, " 1234567890123457"},
      {2.9999999999999996, " 3"},
      {0.1 + 0.2, " .3"},
      {-0.000123, "-.000123"},
      {0.0, " 0"},
      {-0.0, " 0"},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
      {std::numeric_limits<double>::max(), " 1.797693134862316D+308"},
  };
  expectNumberTexts(kCases);
}

TEST(NumberToText, SingleAndDoubleOfTheSameValueDiffer) {
  // The precision of the caller's variable decides the digits and the letter.
  const NumberCase<float> kSingle[] = {{0.1f, " .1"}, {1e8f, " 1E+08"}};
  const NumberCase<double> kDouble[] = {{static_cast<double>(0.1f), " .1000000014901161"},
                                        {1e8, " 100000000"}};
  expectNumberTexts(kSingle);
  expectNumberTexts(kDouble);
}

TEST(NumberToText, NonFiniteValuesAreVisible) {
  EXPECT_EQ(std::string(numberToText(std::numeric_limits<double>::quiet_NaN()).view()), " NaN");
  EXPECT_EQ(std::string(numberToText(-std::numeric_limits<float>::infinity()).view()), "-Inf");
}

TEST(TwoDigitField, ZeroToNinetyNine) {
  const struct {
    int k;
    const char* text;
  } kCases[] = {{0, "00"}, {5, "05"}, {9, "09"}, {10, "10"}, {59, "59"}, {99, "99"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.k);
    EXPECT_EQ(std::string(twoDigitField(c.k).view()), c.text);
  }
}

// Any int: the last two characters of its number text, "0" and the last digit
// below 10 (negative values too); the digits come from the C library here.
TEST(TwoDigitField, EveryIntTakesTheLastDigitsOfItsNumberText) {
  const auto rule = [](int k) {
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), "%d", k);
    const std::string text = std::string(k < 0 ? "" : " ") + digits.data();
    return k < 10 ? "0" + text.substr(text.size() - 1) : text.substr(text.size() - 2);
  };
  std::vector<int> values;
  for (int k = -200; k <= 200; ++k) values.push_back(k);
  for (int k : {999, 1000, 1001, 123456789, 1000000000, -1000000000, -999999999,
                std::numeric_limits<int>::max(), std::numeric_limits<int>::min(),
                std::numeric_limits<int>::min() + 1}) {
    values.push_back(k);
  }
  for (const int k : values) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::string(twoDigitField(k).view()), rule(k));
  }
}

// Whole numbers of up to 7 (single) or 16 (double) digits are written digit
// for digit with their sign; from 10^7 or 10^16 on they take the exponent form.
TEST(NumberToText, WholeNumbersAreTheirDigits) {
  const auto digits = [](double magnitude) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.0f", magnitude);
    return std::string(text.data());
  };
  std::vector<double> values;
  for (int k = -100000; k <= 100000; k += 7) values.push_back(k);
  for (double base : {1e6, 1e7, 1e15, 1e16}) {
    for (int d = -40; d < 0; ++d) values.push_back(base + d);
  }
  for (int p = 0; p <= 15; ++p) values.push_back(std::pow(10.0, p));
  values.push_back(9007199254740991.0);  // 2^53 - 1
  values.push_back(9999999999999998.0);  // the largest double below 10^16
  for (const double value : values) {
    for (const double v : {value, -value}) {
      SCOPED_TRACE(v);
      if (v == 0.0 || std::fabs(v) >= 1e16) continue;  // 10^16 - 1 is no double
      const std::string sign = v < 0.0 ? "-" : " ";
      EXPECT_EQ(std::string(numberToText(v).view()), sign + digits(std::fabs(v)));
      if (std::fabs(v) < 1e7) {
        EXPECT_EQ(std::string(numberToText(static_cast<float>(v)).view()),
                  sign + digits(std::fabs(v)));
      }
    }
  }
  const NumberCase<double> kAtTheLimits[] = {
      {1e16, " 1D+16"},
      {-1e16, "-1D+16"},
      {10000000000000002.0, " 1D+16"},  // the 17th digit rounds away
      {10000000000000018.0, " 1.000000000000002D+16"},
      {1e17, " 1D+17"},
  };
  expectNumberTexts(kAtTheLimits);
  const NumberCase<float> kSingleAtTheLimits[] = {
      {1e7f, " 1E+07"},
      {-16777216.0f, "-1.677722E+07"},
      {9999999.0f, " 9999999"},
  };
  expectNumberTexts(kSingleAtTheLimits);
}

// Every lunar phase text: hundredths of a degree held in single precision
// read back as those hundredths.
TEST(NumberToText, SingleHundredthsReadAsWritten) {
  for (int k = 1; k <= 36000; ++k) {
    const auto value = static_cast<float>(k / 100.0);
    std::string text =
        std::to_string(k / 100) + "." + std::to_string(k / 10 % 10) + std::to_string(k % 10);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    ASSERT_EQ(std::string(numberToText(value).view()), " " + text) << k;
  }
}

// The digits of fractions from the exact expansion (integer arithmetic from
// 2^-8 to 2^53, the C library below and above): the 17th digit decides the
// rounding half up, also where the expansion has far more digits.
TEST(NumberToText, FractionsRoundAtTheSeventeenthDigit) {
  const NumberCase<double> kCases[] = {
      {9.3, " 9.300000000000001"},  // 9.30000000000000071...
      {0.1, " .1"},
      {-0.7, "-.7"},
      {1234.5678, " 1234.5678"},
      {123456789.125, " 123456789.125"},
      {0.00390625, " .00390625"},  // 2^-8, the first with integer digits
      {std::nextafter(0.00390625, 0.0), " .00390625"},
      {0.01171875, " .01171875"},
      {1.0 + std::ldexp(1.0, -41), " 1.000000000000455"},  // 42 digits, the last a 5
      {1.0 + 3.0 * std::ldexp(1.0, -41), " 1.000000000001364"},
      {4503599627370495.5, " 4503599627370496"},  // half at the 17th digit rounds up
      {1000000000000000.5, " 1000000000000001"},
      {255.99999999999997, " 256"},  // the carry runs through every digit
      {std::nextafter(1e-3, 1.0), " .001"},
  };
  expectNumberTexts(kCases);
  const NumberCase<float> kSingle[] = {
      {0.3f, " .3"},       {359.99f, " 359.99"},
      {0.05f, " .05"},     {3.1415927f, " 3.141593"},
      {0.0039f, " .0039"}, {0.00390625f, " 3.90625E-03"},
  };
  expectNumberTexts(kSingle);
}

struct AngleCase {
  double degrees;
  const char* longText;
  const char* shortText;
};

void expectAngles(const AngleCase* begin, const AngleCase* end, AngleMode mode) {
  const SignTable signs = standardSigns();
  for (const AngleCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->degrees);
    const AngleTexts texts = angleToText(c->degrees, mode, signs);
    EXPECT_EQ(std::string(texts.longText.view()), c->longText);
    EXPECT_EQ(std::string(texts.shortText.view()), c->shortText);
  }
}

TEST(AngleToText, SignMode) {
  const AngleCase kCases[] = {
      {0.0, "00.00 Aries       ", " 00.00"},
      {29.999, "29.59 Aries       ", " 29.59"},
      {30.0, "00.00 Taurus      ", " 00.00"},
      {45.5, "15.30 Taurus      ", " 15.30"},
      {90.25, "00.15 Cancer      ", " 00.15"},
      {250.75, "10.45 Sagittarius ", " 10.45"},
      {359.5, "29.30 Pisces      ", " 29.30"},
      {359.9999, "29.59 Pisces      ", " 29.59"},
      // the tolerance: 10.2 lies just below its decimal value
      {10.2, "10.12 Aries       ", " 10.12"},
      {10.983, "10.59 Aries       ", " 10.59"},  // 58.98 minutes lie within 1/20 of 59
      // minutes that would come out as 60 stay in their degree and sign
      {12.999999999, "12.59 Aries       ", " 12.59"},
      {29.99999, "29.59 Aries       ", " 29.59"},
      {59.9999, "29.59 Taurus      ", " 29.59"},
      // a whole turn from rounding is the start of the first sign
      {360.0, "00.00 Aries       ", " 00.00"},
      // negative values: the sign goes into the short text only
      {-1.5, "01.30 Aries       ", "-01.30"},
      {-0.001, "00.00 Aries       ", "-00.00"},
      {-17.25, "17.15 Aries       ", "-17.15"},
      {-0.0, "00.00 Aries       ", " 00.00"},
  };
  expectAngles(std::begin(kCases), std::end(kCases), AngleMode::sign);
}

TEST(AngleToText, PlainMode) {
  const AngleCase kCases[] = {
      {90.25, " 90.15  ", " 00.15"}, {5.5, "  5.30  ", " 05.30"},
      {180.0, "180.00  ", " 00.00"}, {0.4, "  0.24  ", " 00.24"},
      {0.0, "  0.00  ", " 00.00"},   {179.99999, "179.59  ", " 29.59"},
      {-5.5, "  5.30  ", "-05.30"},  {10.2, " 10.12  ", " 10.12"},
  };
  expectAngles(std::begin(kCases), std::end(kCases), AngleMode::plain);
}

// The texts by the floating-point steps alone: floor of the value, floor of
// the degrees over 30, the degrees within the sign rounded to two decimals,
// the minutes with their tolerance, each field from twoDigitField.
AngleTexts angleTextsByFloatingPointSteps(double degrees, AngleMode mode, const SignTable& signs) {
  double a = std::fabs(degrees);
  if (mode == AngleMode::sign && !(a < 360.0)) a = 0.0;
  const double whole = std::floor(a);
  const double signSteps = std::floor(whole / 30.0);
  const double withinSign = std::floor(maths::roundTo2((whole / 30.0 - signSteps) * 30.0));
  const int minutes =
      std::min(59, static_cast<int>(std::floor((a - whole) * 60.0 + static_cast<double>(0.05f))));
  const std::string degreeField(twoDigitField(static_cast<int>(withinSign)).view());
  const std::string minuteField(twoDigitField(minutes).view());
  AngleTexts texts;
  texts.shortText.assign((degrees < 0.0 ? "-" : " ") + degreeField + "." + minuteField);
  if (mode == AngleMode::plain) {
    const std::string number = "  " + std::string(numberToText(whole).view());
    texts.longText.assign(number.substr(number.size() - 3) + "." + minuteField + "  ");
  } else {
    std::string name(signs[static_cast<std::size_t>(signSteps) + 1].view());
    name = (name + std::string(12, ' ')).substr(0, 12);
    texts.longText.assign(degreeField + "." + minuteField + " " + name);
  }
  return texts;
}

TEST(AngleToText, EveryWholeDegreeAndMinuteAsTheFloatingPointStepsGiveThem) {
  // every whole degree, every minute, at the minute, just below and above it,
  // within the tolerance and just before the next minute; both signs and both
  // modes (plain mode up to 180 degrees)
  const SignTable signs = standardSigns();
  for (int degree = 0; degree < 360; ++degree) {
    for (int minute = 0; minute < 60; ++minute) {
      const double at = degree + minute / 60.0;
      const double values[] = {at,
                               std::nextafter(at, 0.0),
                               std::nextafter(at, 360.0),
                               degree + (minute - 0.05) / 60.0,
                               degree + (minute + 0.5) / 60.0,
                               std::nextafter(degree + (minute + 1) / 60.0, 0.0)};
      for (const double value : values) {
        if (value < 0.0) continue;
        for (const double signedValue : {value, -value}) {
          for (const AngleMode mode : {AngleMode::sign, AngleMode::plain}) {
            if (mode == AngleMode::plain && value > 180.0) continue;
            const AngleTexts expected = angleTextsByFloatingPointSteps(signedValue, mode, signs);
            const AngleTexts texts = angleToText(signedValue, mode, signs);
            ASSERT_EQ(texts.longText, expected.longText) << signedValue;
            ASSERT_EQ(texts.shortText, expected.shortText) << signedValue;
          }
        }
      }
    }
  }
}

TEST(AngleToText, SignNamesArePaddedAndCutToTwelve) {
  SignTable signs = standardSigns();
  signs[1].assign("ABCDEFGHIJKLMNOP");
  signs[2].clear();
  EXPECT_EQ(std::string(angleToText(1.0, AngleMode::sign, signs).longText.view()),
            "01.00 ABCDEFGHIJKL");
  EXPECT_EQ(std::string(angleToText(31.0, AngleMode::sign, signs).longText.view()),
            "01.00             ");
}

TEST(AngleToText, SignNamesOfEveryLengthFillTwelveCharacters) {
  const std::string letters = "ABCDEFGHIJKLMNOP";
  for (std::size_t length = 0; length <= letters.size(); ++length) {
    SCOPED_TRACE(length);
    SignTable signs = standardSigns();
    // a longer name first, so that its bytes stay in the storage past the end
    signs[2].assign(letters);
    signs[2].assign(std::string_view(letters).substr(0, length));
    const std::string name = (letters.substr(0, length) + std::string(12, ' ')).substr(0, 12);
    EXPECT_EQ(std::string(angleToText(45.5, AngleMode::sign, signs).longText.view()),
              "15.30 " + name);
  }
}

TEST(AngleToText, NonFiniteValuesGiveWellFormedTexts) {
  const SignTable signs = standardSigns();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(std::string(angleToText(nan, AngleMode::sign, signs).longText.view()),
            "00.00 Aries       ");
  EXPECT_EQ(std::string(angleToText(inf, AngleMode::sign, signs).longText.view()),
            "00.00 Aries       ");
  EXPECT_EQ(angleToText(nan, AngleMode::plain, signs).longText.size(), 8u);
}

TEST(HoursToText, MinutesRoundHalfUpAndCarry) {
  const struct {
    double hours;
    const char* text;
  } kCases[] = {
      // clang-format off
      {14.5, "14.30"},
      {5.0 + 5.0 / 60.0, "05.05"},
      {0.0, "00.00"},
      {12.25, "12.15"},
      {28.0, "28.00"},     // not reduced to a day
      {23.99, "23.59"},
      {23.999, "24.00"},   // 59.94 minutes round into the hour
      {23.9999, "24.00"},
      {9.9999, "10.00"},
      {-1.5, "02.30"},     // the hour loses its sign; clock times avoid this
      // clang-format on
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.hours);
    EXPECT_EQ(std::string(hoursToText(c.hours).view()), c.text);
  }
}

TEST(ClockTimeText, ReadsZeroToTwentyThreeFiftyNine) {
  const struct {
    double hours;
    const char* text;
  } kCases[] = {
      {-2.0, "22.00"},  // 01.00 in zone 3
      {-1.5, "22.30"},   {25.5, "01.30"}, {24.0, "00.00"},  {23.9999, "00.00"},
      {-1e-20, "00.00"}, {0.0, "00.00"},  {13.75, "13.45"}, {47.99, "23.59"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.hours);
    EXPECT_EQ(std::string(clockTimeText(c.hours).view()), c.text);
  }
}

// The sidereal time of the overview: radians as hours, then the clock text.
TEST(ClockTimeText, OfRadiansUsesTheSystemsPi) {
  const double pi = 3.1415926536;
  const struct {
    double radians;
    const char* text;
  } kCases[] = {
      {pi, "12.00"},
      {pi / 2.0, "06.00"},
      {2.0 * pi * 13.5 / 24.0, "13.30"},
      {0.0, "00.00"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.radians);
    EXPECT_EQ(std::string(clockTimeText(maths::radToHours(c.radians)).view()), c.text);
  }
}

}  // namespace
}  // namespace velorin::text
