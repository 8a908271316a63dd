#include "text/text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "maths/angle_math.hpp"

namespace velorin::text {
namespace {

// Significant digits a value keeps: single 7, double 16.
constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

// Digits of the exact decimal expansion taken before the first rounding; far
// more than the 17th digit that decides it.
constexpr int kExpansionDigits = 41;

// Tolerance of one twentieth of a minute, 0.05 held in single precision.
constexpr double kMinuteTolerance = static_cast<double>(0.05f);

constexpr std::size_t kSignNameWidth = 12;

// Whole magnitudes below these have at most 7 (single) or 16 (double) digits.
constexpr double kSingleWholeLimit = 1e7;
constexpr double kDoubleWholeLimit = 1e16;

// A magnitude as the digit string D (most significant first) and the power of
// ten of its first digit: magnitude = 0.D x 10^(firstPower + 1).
struct DecimalDigits {
  std::array<char, kExpansionDigits> digits{};
  int count = 0;
  int firstPower = 0;
};

// Binary digits of a double's significand.
constexpr int kSignificandBits = 53;

// Magnitudes from 2^-8 hold their fraction in at most 60 bits, so that ten
// times the fraction still fits 64 bits; from 2^53 on every double is whole.
constexpr int kMaxFractionBits = 60;

// Appends a digit to the expansion; false once it holds kExpansionDigits.
bool pushDigit(DecimalDigits& out, unsigned digit) noexcept {
  if (out.count == kExpansionDigits) return false;
  out.digits[static_cast<std::size_t>(out.count++)] = static_cast<char>('0' + digit);
  return true;
}

// The expansion of significand x 2^-fractionBits by integer arithmetic, with
// the rounding to nearest (ties to even) that a formatted expansion applies at
// its last digit. Needs significand < 2^53 and 0 < fractionBits <= 60.
DecimalDigits expandBinaryFraction(std::uint64_t significand, int fractionBits) noexcept {
  const auto bits = static_cast<unsigned>(fractionBits);
  const std::uint64_t one = std::uint64_t{1} << bits;
  std::uint64_t whole = significand >> bits;
  std::uint64_t fraction = significand & (one - 1U);
  DecimalDigits out;
  if (whole > 0U) {
    std::array<unsigned, 20> reversed{};
    std::size_t n = 0;
    for (; whole > 0U; whole /= 10U) reversed[n++] = static_cast<unsigned>(whole % 10U);
    out.firstPower = static_cast<int>(n) - 1;
    while (n > 0) (void)pushDigit(out, reversed[--n]);
  } else {
    // zeros after the point come before the first digit
    out.firstPower = -1;
    while ((fraction * 10U) >> bits == 0U) {
      fraction *= 10U;
      --out.firstPower;
    }
  }
  while (fraction != 0U) {
    fraction *= 10U;
    if (!pushDigit(out, static_cast<unsigned>(fraction >> bits))) {
      fraction /= 10U;
      break;
    }
    fraction &= one - 1U;
  }
  // `fraction` is now what the kept digits leave, in units of the last digit
  // times 2^-bits.
  const std::uint64_t twice = fraction * 2U;
  const bool lastOdd = (out.digits[static_cast<std::size_t>(out.count - 1)] - '0') % 2 == 1;
  if (fraction != 0U && (twice > one || (twice == one && lastOdd))) {
    int i = out.count - 1;
    for (; i >= 0 && out.digits[static_cast<std::size_t>(i)] == '9'; --i)
      out.digits[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++out.digits[static_cast<std::size_t>(i)];
    } else {
      out.digits[0] = '1';
      ++out.firstPower;
    }
  }
  while (out.count < kExpansionDigits) (void)pushDigit(out, 0);
  return out;
}

// The decimal expansion of a finite positive magnitude to kExpansionDigits
// digits, correctly rounded from the exact value. Only digits and the exponent
// are read from the formatted text, so the locale's decimal point never matters.
DecimalDigits expandMagnitude(double magnitude) noexcept {
  int exponent2 = 0;
  const double mantissa = std::frexp(magnitude, &exponent2);  // magnitude = mantissa x 2^exponent2
  const int fractionBits = kSignificandBits - exponent2;
  if (fractionBits > 0 && fractionBits <= kMaxFractionBits) {
    const auto significand = static_cast<std::uint64_t>(std::ldexp(mantissa, kSignificandBits));
    return expandBinaryFraction(significand, fractionBits);
  }
  std::array<char, 80> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.40e", magnitude);
  DecimalDigits out;
  std::size_t pos = 0;
  for (; pos < buffer.size() && buffer[pos] != '\0' && buffer[pos] != 'e'; ++pos) {
    const char c = buffer[pos];
    if (c >= '0' && c <= '9' && out.count < kExpansionDigits)
      out.digits[static_cast<std::size_t>(out.count++)] = c;
  }
  int exponent = 0;
  bool negative = false;
  if (pos < buffer.size() && buffer[pos] == 'e') {
    ++pos;
    if (buffer[pos] == '-' || buffer[pos] == '+') negative = buffer[pos++] == '-';
    for (; pos < buffer.size() && buffer[pos] >= '0' && buffer[pos] <= '9'; ++pos) {
      exponent = exponent * 10 + (buffer[pos] - '0');
    }
  }
  out.firstPower = negative ? -exponent : exponent;
  return out;
}

// Rounds half up to `keep` significant digits; a carry out of the first digit
// makes the string "1" and raises the power.
void roundHalfUp(DecimalDigits& value, int keep) noexcept {
  if (value.count <= keep) return;
  const bool up = value.digits[static_cast<std::size_t>(keep)] >= '5';
  value.count = keep;
  if (!up) return;
  int i = keep - 1;
  for (; i >= 0; --i) {
    char& d = value.digits[static_cast<std::size_t>(i)];
    if (d == '9') {
      d = '0';
    } else {
      ++d;
      break;
    }
  }
  if (i < 0) {
    value.digits[0] = '1';
    value.count = 1;
    ++value.firstPower;
  }
}

void dropTrailingZeros(DecimalDigits& value) noexcept {
  while (value.count > 1 && value.digits[static_cast<std::size_t>(value.count - 1)] == '0')
    --value.count;
}

void appendUnsigned(NumberText& text, int value, int minDigits) noexcept {
  std::array<char, 12> reversed{};
  int n = 0;
  do {
    reversed[static_cast<std::size_t>(n++)] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n < minDigits) reversed[static_cast<std::size_t>(n++)] = '0';
  while (n > 0) text += reversed[static_cast<std::size_t>(--n)];
}

// The digits of a whole number, most significant first, no leading zero.
void appendWholeDigits(NumberText& text, std::uint64_t whole) noexcept {
  std::array<char, 20> reversed{};
  std::size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + whole % 10U);
    whole /= 10U;
  } while (whole > 0U);
  while (n > 0) text += reversed[--n];
}

NumberText formatNumber(double value, int precision) noexcept {
  if (value == 0.0) return NumberText(" 0");
  NumberText text;
  text += std::signbit(value) ? '-' : ' ';
  const double magnitude = std::fabs(value);
  // A whole number of at most `precision` digits is exact in the expansion,
  // needs no rounding and keeps every digit before the point: its own digits.
  if (magnitude < (precision == kSingleDigits ? kSingleWholeLimit : kDoubleWholeLimit) &&
      magnitude == std::floor(magnitude)) {
    appendWholeDigits(text, static_cast<std::uint64_t>(magnitude));
    return text;
  }
  if (std::isnan(value)) return text.append("NaN");
  if (std::isinf(value)) return text.append("Inf");

  DecimalDigits d = expandMagnitude(magnitude);
  roundHalfUp(d, kDoubleDigits);
  if (precision == kSingleDigits) roundHalfUp(d, kSingleDigits);
  dropTrailingZeros(d);

  const int n = d.count;
  const int e = d.firstPower - n + 1;  // magnitude = D x 10^e
  const std::string_view digits(d.digits.data(), static_cast<std::size_t>(n));
  if (std::abs(e) > precision || e + n > precision) {
    text += digits[0];
    if (n > 1) text.append(".").append(digits.substr(1));
    text += precision == kSingleDigits ? 'E' : 'D';
    const int power = e + n - 1;
    text += power < 0 ? '-' : '+';
    appendUnsigned(text, std::abs(power), 2);
    return text;
  }
  const int k = e + n;  // digits before the decimal point
  if (k <= 0) {
    text.append(".").append(static_cast<std::size_t>(-k), '0').append(digits);
  } else if (k >= n) {
    text.append(digits).append(static_cast<std::size_t>(k - n), '0');
  } else {
    const auto split = static_cast<std::size_t>(k);
    text.append(digits.substr(0, split)).append(".").append(digits.substr(split));
  }
  return text;
}

// A whole number held in a double as an int for the two-digit field; values
// outside any field (and NaN) never reach a conversion that could overflow.
int wholeToInt(double whole) noexcept {
  if (!(whole > -1e9)) return whole < 0.0 ? -1000000000 : 0;  // NaN counts as 0
  if (whole > 1e9) return 1000000000;
  return static_cast<int>(whole);
}

// The two digits of a two-digit field, for 0 <= k <= 99: what twoDigitField
// gives, without the text steps.
std::array<char, 2> twoDigits(int k) noexcept {
  return {static_cast<char>('0' + k / 10), static_cast<char>('0' + k % 10)};
}

// The sign name cut or filled with blanks to 12 characters at `out`. A name
// holds 16 bytes of storage, so the first 12 are read whole, eight and four at
// a time, and every byte past the name's end is made a blank.
void putSignName(const SignTable::value_type& name, char* out) noexcept {
  static_assert(SignTable::value_type::capacity() >= kSignNameWidth);
  const std::size_t n = std::min(name.size(), kSignNameWidth);
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, name.view().data(), sizeof head);
    std::memcpy(&tail, name.view().data() + sizeof head, sizeof tail);
    // byte i of a word is the character i, in its bits 8 i to 8 i + 7
    const std::uint64_t headKept = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1U;
    const std::uint32_t tailKept =
        n <= 8 ? 0U : (n >= 12 ? ~std::uint32_t{0} : (std::uint32_t{1} << (8 * (n - 8))) - 1U);
    head = (head & headKept) | (0x2020202020202020U & ~headKept);
    tail = (tail & tailKept) | (0x20202020U & ~tailKept);
    std::memcpy(out, &head, sizeof head);
    std::memcpy(out + sizeof head, &tail, sizeof tail);
  } else {
    for (std::size_t i = 0; i < kSignNameWidth; ++i) out[i] = i < n ? name[i] : ' ';
  }
}

// The whole degrees and the minutes of an angle text for a magnitude a in
// degrees.
struct DegreesMinutes {
  double whole = 0;  // floor(a)
  int minutes = 0;   // truncated with the tolerance, 0 to 59
};

DegreesMinutes degreesAndMinutes(double a) noexcept {
  DegreesMinutes parts;
  parts.whole = std::floor(a);
  // Below 360 the fraction a - whole is exact and below 1, so the minutes'
  // sum lies in [0.05, 60.05): its truncation is its floor.
  parts.minutes = a < 360.0 ? static_cast<int>((a - parts.whole) * 60.0 + kMinuteTolerance)
                            : wholeToInt(std::floor((a - parts.whole) * 60.0 + kMinuteTolerance));
  // The tolerance never shows 60 minutes: the text keeps its degrees and sign.
  if (parts.minutes > 59) parts.minutes = 59;
  return parts;
}

// The numbers of a sign-mode angle text for a magnitude a in degrees.
struct AngleParts {
  DegreesMinutes degrees;
  int withinSign = 0;  // the whole degrees within the sign, 0 to 29
  int signIndex = 1;   // position of the sign in the sign table
};

AngleParts angleParts(double a) noexcept {
  AngleParts parts;
  parts.degrees = degreesAndMinutes(a);
  const double wholeDegrees = parts.degrees.whole;
  if (a < 360.0) {
    // Every sign-mode value. For each whole degree from 0 to 359 the integer
    // quotient and remainder by 30 are what the floating-point steps below
    // give (the tests compare all 360).
    const int whole = static_cast<int>(wholeDegrees);
    parts.withinSign = whole % 30;
    parts.signIndex = whole / 30 + 1;
  } else {
    const double signSteps = std::floor(wholeDegrees / 30.0);
    parts.withinSign =
        wholeToInt(std::floor(maths::roundTo2((wholeDegrees / 30.0 - signSteps) * 30.0)));
    parts.signIndex = wholeToInt(signSteps) + 1;
  }
  return parts;
}

// The plain-mode long text of the whole degrees and minutes of an angle.
AngleLongText plainLongText(const DegreesMinutes& parts) noexcept {
  const std::array<char, 2> minuteDigits = twoDigits(parts.minutes);
  // The last three characters of the degrees' number text, blanks in front.
  std::array<char, 8> chars = {' ', ' ', ' ', '.', minuteDigits[0], minuteDigits[1], ' ', ' '};
  if (parts.whole < 1000.0) {
    // " " and the digits: one to three of them, right-aligned
    auto value = static_cast<unsigned>(parts.whole);
    std::size_t at = 3;
    do {
      chars[--at] = static_cast<char>('0' + value % 10U);
      value /= 10U;
    } while (value > 0U);
  } else {
    const NumberText degreeText = numberToText(parts.whole);
    const std::string_view d = degreeText.view();
    std::copy_n(d.end() - 3, 3, chars.begin());
  }
  return AngleLongText({chars.data(), chars.size()});
}

}  // namespace

NumberText numberToText(double value) noexcept { return formatNumber(value, kDoubleDigits); }

NumberText numberToText(float value) noexcept {
  return formatNumber(static_cast<double>(value), kSingleDigits);
}

TwoDigits twoDigitField(int k) noexcept {
  // The last one or two digits of the number's text: every int is a whole
  // number of at most 10 digits, written without exponent.
  const auto magnitude = static_cast<std::uint32_t>(k < 0 ? -static_cast<std::int64_t>(k) : k);
  TwoDigits field;
  field += k < 10 ? '0' : static_cast<char>('0' + magnitude / 10U % 10U);
  field += static_cast<char>('0' + magnitude % 10U);
  return field;
}

AngleLongText plainAngleText(double degrees) noexcept {
  return plainLongText(degreesAndMinutes(std::fabs(degrees)));
}

AngleTexts angleToText(double degrees, AngleMode mode, const SignTable& signs) noexcept {
  double a = std::fabs(degrees);
  // A longitude that rounding lifted to a whole turn (or anything beyond the
  // signs) shows as the start of the first sign.
  if (mode == AngleMode::sign && !(a < 360.0)) a = 0.0;
  const AngleParts parts = angleParts(a);
  const std::array<char, 2> degreeDigits = twoDigits(parts.withinSign);
  const std::array<char, 2> minuteDigits = twoDigits(parts.degrees.minutes);

  AngleTexts texts;
  const char sign = degrees < 0.0 ? '-' : ' ';
  const std::array<char, 6> shortChars = {sign, degreeDigits[0], degreeDigits[1],
                                          '.',  minuteDigits[0], minuteDigits[1]};
  texts.shortText.assign({shortChars.data(), shortChars.size()});

  if (mode == AngleMode::plain) {
    texts.longText = plainLongText(parts.degrees);
    return texts;
  }
  std::array<char, 6 + kSignNameWidth> longChars = {degreeDigits[0], degreeDigits[1], '.',
                                                    minuteDigits[0], minuteDigits[1], ' '};
  putSignName(signs[static_cast<std::size_t>(parts.signIndex)], longChars.data() + 6);
  texts.longText.assign({longChars.data(), longChars.size()});
  return texts;
}

TimeText hoursToText(double hours) noexcept {
  int h = wholeToInt(std::floor(hours));
  int m = wholeToInt(std::floor((hours - std::floor(hours)) * 60.0 + 0.5));
  // Rounded minutes of 60 belong to the next hour.
  if (m >= 60) {
    m = 0;
    ++h;
  }
  TimeText text;
  text.append(twoDigitField(h)).append(".").append(twoDigitField(m));
  return text;
}

TimeText clockTimeText(double hours) noexcept {
  const TimeText text = hoursToText(maths::reduceModulo(hours, 24.0));
  return text == std::string_view("24.00") ? TimeText("00.00") : text;
}

}  // namespace velorin::text
