#pragma once

#include "ephemeris/body_slots.hpp"
#include "text/text.hpp"

namespace velorin::ephemeris {

struct MoonPosition {
  double longitude = 0;  // degrees, 0 <= value < 360
  double latitude = 0;   // degrees
  double node = 0;       // longitude of the lunar node, degrees, 0 <= value < 360
};

// The Moon's geocentric ecliptic place and its node for `centuries`.
[[nodiscard]] MoonPosition moonPosition(double centuries) noexcept;

// The Moon and its node from mean arguments in `centuries` (Julian centuries
// from JD 2415020.0) and a fixed series of sines; takes nothing from the
// reference data. Writes, in `bodies`:
//   longitude[2]      the Moon's longitude, degrees, 0 <= value < 360
//   longitudeText[2]  its sign-mode long text
//   latitudeText[2]   the short text of the Moon's latitude (latitude[2] stays unset)
//   retroText[2]      5 blanks: the Moon is never retrograde
//   longitude[3]      the lunar node, degrees, 0 <= value < 360
//   longitudeText[3]  its sign-mode long text (latitudeText[3] gets its short text)
void computeMoon(double centuries, const text::SignTable& signs, BodySlots& bodies);

}  // namespace velorin::ephemeris
