#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "text/fixed_string.hpp"

// Number, angle and time texts: every number of the report is written by one
// of these conversions. They are pure: the caller keeps the texts it needs.
namespace velorin::text {

using NumberText = FixedString<24>;
using AngleLongText = FixedString<18>;  // sign mode 18 characters, plain mode 8
using AngleShortText = FixedString<6>;  // "-" or blank, dd, ".", mm
using TimeText = FixedString<5>;        // hh.mm
using TwoDigits = FixedString<2>;

// The text tables of the reference data, each from position 1 (position 0
// unused).
inline constexpr std::size_t kSignCount = 12;
inline constexpr std::size_t kBodyCount = 13;
inline constexpr std::size_t kAspectCount = 10;
// The sign names, positions 1 to 12.
using SignTable = std::array<FixedString<16>, kSignCount + 1>;
// The body names, each exactly 10 characters, positions 1 to 13.
using BodyTable = std::array<FixedString<10>, kBodyCount + 1>;
// The aspect rows, positions 1 to 10, 16 characters each: the name in
// characters 1 to 12, the orb in whole degrees in character 13, the exact
// angle in whole degrees in characters 14 to 16.
using AspectTable = std::array<FixedString<16>, kAspectCount + 1>;

// Leading blank or "-", no leading zero, trailing zeros dropped; rounded half
// up to 16 significant digits (single precision: then to 7); exponent form
// with "E" (single) or "D" (double) beyond 7 or 16 digits.
[[nodiscard]] NumberText numberToText(double value) noexcept;
[[nodiscard]] NumberText numberToText(float value) noexcept;

// A whole number 0 to 99 in two digits, "00" to "99".
[[nodiscard]] TwoDigits twoDigitField(int k) noexcept;

enum class AngleMode { sign, plain };

struct AngleTexts {
  AngleLongText longText;    // sign mode "15.30 Taurus      ", plain mode " 90.15  "
  AngleShortText shortText;  // "-01.30", " 15.30"
};

// Degrees and minutes of a value in degrees (minutes truncated with a
// tolerance of 1/20 minute; minutes of 60 are shown as 59). Sign mode needs
// 0 <= |value| < 360 (360 and more show as 00.00 of the first sign); plain mode
// is for angles up to 180 degrees.
[[nodiscard]] AngleTexts angleToText(double degrees, AngleMode mode,
                                     const SignTable& signs) noexcept;

// The plain-mode long text of angleToText alone, " 90.15  ": what an angle
// that names no sign needs.
[[nodiscard]] AngleLongText plainAngleText(double degrees) noexcept;

// Hours as "hh.mm", minutes rounded half up (60 minutes carry into the hour);
// for 0 <= hours < 100.
[[nodiscard]] TimeText hoursToText(double hours) noexcept;

// A time of day: brought into 0 to 24 hours first; a time whose minutes carry
// to 24.00 shows 00.00. Every clock time of the report reads 00.00 to 23.59.
[[nodiscard]] TimeText clockTimeText(double hours) noexcept;

}  // namespace velorin::text
