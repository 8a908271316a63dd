#pragma once

#include <optional>
#include <string_view>

// The conversions of typed and stored number texts. Pure functions: no locale,
// no allocation, no global state.
namespace velorin::text {

// The value a number text writes, read the way the form and the reference data
// stream read numbers:
//  - blanks, tabs, carriage returns and line feeds are ignored anywhere, except
//    after an "&"; letters are read without regard to case;
//  - a text whose first non-blank character is "&" is an integer: hexadecimal
//    after "&H", octal after "&O" or a bare "&";
//  - otherwise an optional sign, digits, optionally "." and more digits, and
//    optionally an exponent (E or D, optional sign, digits);
//  - reading stops at the first character that does not fit; a text without
//    digits gives 0.
// A decimal value becomes the real nearest to it; zero is always +0. Returns
// nothing when the value is too large for a real (e.g. "1E999").
[[nodiscard]] std::optional<double> textToNumber(std::string_view text) noexcept;

// True when the text is not empty, holds only the digits 0 to 9, "." and "-",
// at most one ".", and "-" only as its first character ("-", "." and "-."
// pass; blanks and "+" fail).
[[nodiscard]] bool checkNumericText(std::string_view text) noexcept;

// The minutes test of the hh.mm and dd.mm fields: true when the fraction
// |v| - floor(|v|) of the value v the text writes is at most .59. It is judged
// on the exact decimal value as textToNumber reads it, digit by digit, never
// on the rounded real: ".59", "12.5" (fifty minutes) and "12.590" pass, ".591"
// and ".6" fail; "1.55E1" (15.5) passes; "&" integers and texts without digits
// (value 0) pass. A text whose fraction lies beyond the hundreds of digits
// kept also writes a value too large for a real and fails.
[[nodiscard]] bool passesMinutesTest(std::string_view text) noexcept;

}  // namespace velorin::text
