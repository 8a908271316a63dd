#pragma once

#include "ephemeris/body_slots.hpp"
#include "text/fixed_string.hpp"
#include "text/text.hpp"

namespace velorin::ephemeris {

struct LunarPhase {
  float value = 0;             // elongation of the Moon east of the Sun, ddd.mm, 0 <= value < 360
  text::FixedString<16> text;  // its number text without the sign position
};

// The lunar phase from the Sun's and the Moon's longitudes (degrees, each in
// [0, 360)). The minutes are not carried: 59.5 minutes or more show as ".6".
[[nodiscard]] LunarPhase computeLunarPhase(double sunLongitude, double moonLongitude) noexcept;

// The Pars, Moon minus Sun plus Ascendant: reads longitude[1], [2] and [4] (each
// in [0, 360)); writes longitude[5] (degrees, 0 <= value < 360) and its sign-mode
// text longitudeText[5] (latitudeText[5] gets the short text).
void computePars(const text::SignTable& signs, BodySlots& bodies) noexcept;

}  // namespace velorin::ephemeris
