#include "text/number_text.hpp"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace velorin::text {
namespace {

// Significant digits kept of a decimal text. A double's rounding is decided by
// at most 767 significant digits; the digits beyond those kept only matter as
// "some nonzero digit follows", which is kept as a flag.
constexpr int kMaxDigits = 800;

// Decimal exponents are held within +-kExponentLimit; far beyond any real.
constexpr long kExponentLimit = 1'000'000;

// 0.d1d2... x 10^point >= 10^(point-1): from this point on no real holds it.
constexpr long kOverflowPoint = 310;
// 0.d1d2... x 10^point < 10^point: below this point it rounds to zero.
constexpr long kUnderflowPoint = -330;

constexpr bool isIgnoredBlank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr char toLower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

constexpr long saturate(long value) noexcept {
  if (value > kExponentLimit) return kExponentLimit;
  if (value < -kExponentLimit) return -kExponentLimit;
  return value;
}

// The number a text writes, exactly: either an "&" integer or a decimal
// 0.d1d2...dn x 10^point with d1 nonzero (no digits: the value 0).
struct WrittenNumber {
  bool isInteger = false;
  bool integerOverflow = false;
  double integer = 0.0;

  bool negative = false;
  std::array<char, kMaxDigits> digits;  // only the first `count` are set
  int count = 0;
  bool moreNonzero = false;  // a nonzero digit follows the kept ones
  long point = 0;
};

// Reads the characters of a text one by one, skipping the ignored blanks.
class BlankSkippingReader {
 public:
  explicit BlankSkippingReader(std::string_view text) noexcept : text_(text) {}

  // The next character that is not an ignored blank, or '\0' at the end.
  [[nodiscard]] char peek() noexcept {
    while (position_ < text_.size() && isIgnoredBlank(text_[position_])) ++position_;
    return position_ < text_.size() ? toLower(text_[position_]) : '\0';
  }
  void advance() noexcept { ++position_; }
  [[nodiscard]] std::size_t position() const noexcept { return position_; }
  void rewind(std::size_t position) noexcept { position_ = position; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

// The "&" integer: hexadecimal after "&H", octal after "&O" or a bare "&";
// nothing after the "&" is skipped. `rest` starts behind the "&".
void readInteger(std::string_view rest, WrittenNumber& number) noexcept {
  unsigned base = 8;
  std::size_t i = 0;
  if (!rest.empty() && toLower(rest[0]) == 'h') {
    base = 16;
    i = 1;
  } else if (!rest.empty() && toLower(rest[0]) == 'o') {
    i = 1;
  }
  // Exact in 64 bits; beyond that in a real, which becomes infinite at the end.
  std::uint64_t exact = 0;
  bool inReal = false;
  double real = 0.0;
  for (; i < rest.size(); ++i) {
    const char c = toLower(rest[i]);
    unsigned digit = 0;
    if (c >= '0' && c <= '7') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && (c == '8' || c == '9')) {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      break;
    }
    if (!inReal && exact > (std::numeric_limits<std::uint64_t>::max() - digit) / base) {
      inReal = true;
      real = static_cast<double>(exact);
    }
    if (inReal) {
      real = real * static_cast<double>(base) + static_cast<double>(digit);
    } else {
      exact = exact * base + digit;
    }
  }
  number.isInteger = true;
  number.integer = inReal ? real : static_cast<double>(exact);
  number.integerOverflow = std::isinf(number.integer);
}

void keepDigit(char c, WrittenNumber& number) noexcept {
  if (number.count < kMaxDigits) {
    number.digits[static_cast<std::size_t>(number.count++)] = c;
  } else if (c != '0') {
    number.moreNonzero = true;
  }
}

// Sign, digits with at most one point, then an exponent when one follows in
// full (E or D, optional sign, at least one digit).
void readDecimal(BlankSkippingReader& reader, WrittenNumber& number) noexcept {
  char c = reader.peek();
  if (c == '+' || c == '-') {
    number.negative = c == '-';
    reader.advance();
  }
  bool seenPoint = false;
  for (c = reader.peek(); c != '\0'; c = reader.peek()) {
    if (isDigit(c)) {
      const bool leadingZero = number.count == 0 && c == '0';
      if (!seenPoint) {
        if (!leadingZero) {
          keepDigit(c, number);
          number.point = saturate(number.point + 1);
        }
      } else if (leadingZero) {
        number.point = saturate(number.point - 1);
      } else {
        keepDigit(c, number);
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
    reader.advance();
  }
  if (c == 'e' || c == 'd') {
    const std::size_t exponentStart = reader.position();
    reader.advance();
    bool negativeExponent = false;
    char e = reader.peek();
    if (e == '+' || e == '-') {
      negativeExponent = e == '-';
      reader.advance();
      e = reader.peek();
    }
    if (isDigit(e)) {
      long exponent = 0;
      for (; isDigit(e); e = reader.peek()) {
        exponent = saturate(exponent * 10 + (e - '0'));
        reader.advance();
      }
      number.point = saturate(number.point + (negativeExponent ? -exponent : exponent));
    } else {
      reader.rewind(exponentStart);
    }
  }
  if (!number.moreNonzero) {
    while (number.count > 0 && number.digits[static_cast<std::size_t>(number.count - 1)] == '0') {
      --number.count;
    }
  }
  if (number.count == 0) number.point = 0;
}

WrittenNumber readNumber(std::string_view text) noexcept {
  WrittenNumber number;
  BlankSkippingReader reader(text);
  if (reader.peek() == '&') {
    readInteger(text.substr(reader.position() + 1), number);
  } else {
    readDecimal(reader, number);
  }
  return number;
}

// The nearest real to a decimal, through the correctly rounded strtod. The
// text handed over is digits and an exponent only, so the locale's decimal
// point never enters.
std::optional<double> decimalToReal(const WrittenNumber& number) noexcept {
  if (number.count == 0) return 0.0;
  if (number.point >= kOverflowPoint) return std::nullopt;
  if (number.point < kUnderflowPoint) return 0.0;

  // Up to 15 digits are an exact real, and so is every power of ten up to
  // 1e22: one multiplication or division then rounds once, to the nearest.
  // This covers the short items of the data stream and every typed answer.
  const long shift = number.point - number.count;
  if (number.count <= 15 && shift >= -22 && shift <= 22 && !number.moreNonzero) {
    // clang-format off
    // 10^k for k = 0 to 22, each exact.
    static constexpr double kPowersOfTen[] = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // clang-format on
    std::int64_t mantissa = 0;
    for (int i = 0; i < number.count; ++i) {
      mantissa = mantissa * 10 + (number.digits[static_cast<std::size_t>(i)] - '0');
    }
    const double m = static_cast<double>(mantissa);
    const double magnitude = shift >= 0 ? m * kPowersOfTen[static_cast<std::size_t>(shift)]
                                        : m / kPowersOfTen[static_cast<std::size_t>(-shift)];
    return number.negative ? -magnitude : magnitude;
  }

  std::array<char, kMaxDigits + 16> buffer;
  std::size_t length = 0;
  for (int i = 0; i < number.count; ++i)
    buffer[length++] = number.digits[static_cast<std::size_t>(i)];
  long exponent = shift;
  if (number.moreNonzero) {
    // Any nonzero digit below the kept ones decides a tie the same way.
    buffer[length++] = '1';
    --exponent;
  }
  buffer[length++] = 'e';
  if (exponent < 0) {
    buffer[length++] = '-';
    exponent = -exponent;
  }
  std::array<char, 12> exponentDigits{};
  std::size_t exponentLength = 0;
  do {
    exponentDigits[exponentLength++] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  } while (exponent > 0);
  while (exponentLength > 0) buffer[length++] = exponentDigits[--exponentLength];
  buffer[length] = '\0';

  const int savedErrno = errno;
  const double magnitude = std::strtod(buffer.data(), nullptr);
  errno = savedErrno;
  if (std::isinf(magnitude)) return std::nullopt;
  if (magnitude == 0.0) return 0.0;
  return number.negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<double> textToNumber(std::string_view text) noexcept {
  const WrittenNumber number = readNumber(text);
  if (number.isInteger) {
    if (number.integerOverflow) return std::nullopt;
    return number.integer;
  }
  return decimalToReal(number);
}

bool checkNumericText(std::string_view text) noexcept {
  if (text.empty()) return false;
  bool seenPoint = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) continue;
    if (c == '.' && !seenPoint) {
      seenPoint = true;
      continue;
    }
    if (c == '-' && i == 0) continue;
    return false;
  }
  return true;
}

bool passesMinutesTest(std::string_view text) noexcept {
  const WrittenNumber number = readNumber(text);
  if (number.isInteger || number.count == 0) return true;
  // The first two fraction digits stand at positions point and point + 1 of
  // the significant digits (negative positions are leading zeros).
  const long first = number.point;
  if (first + 1 >= kMaxDigits && number.moreNonzero) return false;
  const auto digitAt = [&number](long index) -> int {
    if (index < 0 || index >= number.count) return 0;
    return number.digits[static_cast<std::size_t>(index)] - '0';
  };
  const int minutes = digitAt(first) * 10 + digitAt(first + 1);
  if (minutes != 59) return minutes < 59;
  return number.count <= first + 2 && !number.moreNonzero;
}

}  // namespace velorin::text
