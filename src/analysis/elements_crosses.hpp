#pragma once

#include <array>

#include "channel/channel.hpp"
#include "ephemeris/body_slots.hpp"

// How the ten bodies Sun, Moon and Mercury to Pluto spread over the four
// elements and the three crosses of the zodiac.
namespace velorin::analysis {

// Rows: 0 Fire, 1 Earth, 2 Air, 3 Water; columns: 0 Cardinal, 1 Fixed,
// 2 Mutable. Counts of bodies, held as reals; after a full tally the twelve
// cells add up to 10.
struct ElementCrossTally {
  std::array<std::array<double, 3>, 4> count{};
};

// Adds one count for each body from firstBody to lastBody (BodyIndex, in
// increasing order) by its longitude in degrees, 0 <= value < 360: the element
// from the longitude modulo 120, the cross from the longitude modulo 90, each
// range including its lower bound.
void tallyRange(const ephemeris::Longitudes& longitude, int firstBody, int lastBody,
                ElementCrossTally& tally) noexcept;

// A fresh tally of the Sun, the Moon and Mercury to Pluto (bodies 1, 2 and 6
// to 13); the lunar node, the Ascendant and the Pars are not counted.
[[nodiscard]] ElementCrossTally tallyElementsAndCrosses(
    const ephemeris::Longitudes& longitude) noexcept;

// The section "Elements and crosses": the title, a header of the crosses and
// one row of counts per element, every cell printed, zeros included.
void printElementsAndCrosses(const ElementCrossTally& tally, channel::Channel& channel);

}  // namespace velorin::analysis
