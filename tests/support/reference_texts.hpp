#pragma once

#include <cstddef>
#include <string_view>

#include "text/text.hpp"

namespace velorin::support {

// The text tables of the reference data, as it holds them.

// The sign names.
inline text::SignTable standardSigns() {
  text::SignTable signs{};
  const char* const kNames[] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                "Leo",         "Virgo",     "Libra",    "Scorpio",
                                "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  for (std::size_t i = 0; i < 12; ++i) signs[i + 1].assign(kNames[i]);
  return signs;
}

// The body names as the reference data holds them, 10 characters each.
inline text::BodyTable standardBodies() {
  text::BodyTable bodies{};
  const std::string_view kNames[] = {"Sun       ", "Moon      ", "Lunar node", "Ascendant ",
                                     "Pars      ", "Mercury   ", "Venus     ", "Mars      ",
                                     "Jupiter   ", "Saturn    ", "Uranus    ", "Neptune   ",
                                     "Pluto     "};
  for (std::size_t i = 0; i < 13; ++i) bodies[i + 1].assign(kNames[i]);
  return bodies;
}

// The aspect rows as the reference data holds them.
inline text::AspectTable standardAspects() {
  text::AspectTable aspects{};
  const std::string_view kRows[] = {"conjunction 6000", "opposition  6180", "trine       5120",
                                    "square      5090", "sextile     4060", "semisquare  2045",
                                    "sesquiquadr 2135", "quincunx    3150", "semisextile 1030",
                                    "quintile    2072"};
  for (std::size_t i = 0; i < 10; ++i) aspects[i + 1].assign(kRows[i]);
  return aspects;
}

}  // namespace velorin::support
