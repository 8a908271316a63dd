#pragma once

#include <cstddef>

#include "text/text.hpp"

namespace velorin::support {

// The sign names as the reference data holds them.
inline text::SignTable standardSigns() {
  text::SignTable signs{};
  const char* const kNames[] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                "Leo",         "Virgo",     "Libra",    "Scorpio",
                                "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  for (std::size_t i = 0; i < 12; ++i) signs[i + 1].assign(kNames[i]);
  return signs;
}

}  // namespace velorin::support
