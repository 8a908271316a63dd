#pragma once

#include <array>
#include <optional>

#include "houses/angles.hpp"
#include "houses/house_constants.hpp"
#include "houses/house_system.hpp"
#include "text/text.hpp"

// The twelve house cusps of the chosen system, each with its sign-mode text.
// All longitudes are degrees in [0, 360); obliquity and latitude are radians.
namespace velorin::houses {

// The twelve cusps of the chosen system. Slot 13 repeats cusp 1 for the
// house placement; slot 0 is unused.
struct Cusps {
  std::array<double, kHouseCount + 2> cusp{};                   // degrees, 0 <= value < 360
  std::array<text::AngleLongText, kHouseCount + 1> cuspText{};  // sign-mode texts, 18 characters
  // The quadrant system has no value, or no ordered houses, at this
  // latitude; the cusps are Porphyry cusps instead.
  bool porphyryFallback = false;
};

// The cusps of `system` from the angles of computeAngles, the obliquity and
// the latitude north. Placidus and Koch have no value where an ecliptic point
// never rises or sets (beyond about 66 deg 33 min): when the Placidus
// arccosine or the Koch arcsine meets an argument outside [-1, 1], or the
// twelve cusps do not go once around the circle in house order, the cusps
// are Porphyry cusps and porphyryFallback is set. The fallback rests on the
// eastern intersection of ecliptic and horizon, which becomes the chart's
// Ascendant. Equal houses never fall back.
struct ComputedCusps {
  Cusps cusps;          // cusp[1..12], cusp[13] = cusp[1] and cuspText[1..12]
  double ascendant{0};  // degrees: angles.ascendant, or the eastern one of the fallback
};
[[nodiscard]] ComputedCusps computeCusps(HouseSystem system, const Angles& angles, double obliquity,
                                         double latitudeNorth,
                                         const text::SignTable& signs) noexcept;

// Twelve 30-degree houses from the Ascendant (degrees); cusp 10 is the
// Ascendant plus 270, not the meridian.
[[nodiscard]] Cusps equalCusps(double ascendant, const text::SignTable& signs) noexcept;

// Koch cusps from the oblique ascensions of the house circles; nothing when
// the ascensional difference of the Midheaven degree is undefined. Near the
// polar circle the cusps can come out of order: that is the formula's result,
// which computeCusps replaces.
[[nodiscard]] std::optional<Cusps> kochCusps(const Angles& angles, double obliquity,
                                             double latitudeNorth,
                                             const text::SignTable& signs) noexcept;

// Placidus cusps: the Midheaven, the Ascendant and four trisected semi-arcs;
// nothing when a semi-arc is undefined in any iteration.
[[nodiscard]] std::optional<Cusps> placidusCusps(const Angles& angles, double obliquity,
                                                 double latitudeNorth,
                                                 const text::SignTable& signs) noexcept;

// One intermediate Placidus cusp, degrees in [0, 360]: startRightAscension in
// radians, divisor 3 or 1.5 of the semi-arc, below = true for cusps 2 and 3
// (nocturnal arc), false for 11 and 12 (diurnal arc). kPlacidusIterations
// iterations, no convergence test; nothing when an arccosine argument leaves [-1, 1].
[[nodiscard]] std::optional<double> placidusPoint(double startRightAscension, double divisor,
                                                  bool below, double siderealTime, double obliquity,
                                                  double latitudeNorth) noexcept;

// Porphyry cusps: each quadrant between Midheaven and Ascendant (degrees) in
// three equal arcs. Expects the arc from the Midheaven forward to the
// Ascendant to be at most 180 degrees (see easternAscendant).
[[nodiscard]] Cusps porphyryCusps(double midheaven, double ascendant,
                                  const text::SignTable& signs) noexcept;

// The Ascendant the quadrants can rest on: the given one, or the point 180
// degrees from it when the arc from the Midheaven forward to it exceeds 180
// degrees (inside the polar circle the zenith rule can give the setting point).
[[nodiscard]] double easternAscendant(double midheaven, double ascendant) noexcept;

}  // namespace velorin::houses
