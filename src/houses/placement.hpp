#pragma once

#include <array>

#include "ephemeris/body_slots.hpp"
#include "houses/cusps.hpp"
#include "text/text.hpp"

namespace velorin::houses {

// The house of each body by BodyIndex, two digits.
using HouseTexts = std::array<text::TwoDigits, ephemeris::kBodySlotCount>;

// The house of every body 1 to 13 (BodyIndex) as two digits, "01" to "12";
// slot 0 stays empty. A house runs from its cusp (included) to the next
// cusp (excluded); a body outside every such range is in the house that
// contains 0 degrees, the first whose cusp exceeds the next one. Reads
// cusp[1..12] (cusp 1 closes the circle) and longitude[1..13], degrees.
// Any input gives a house from 1 to 12: when no cusp exceeds the next one
// (all twelve equal) the house of the fallback is 1.
[[nodiscard]] HouseTexts placeInHouses(const Cusps& cusps,
                                       const ephemeris::Longitudes& longitude) noexcept;

}  // namespace velorin::houses
