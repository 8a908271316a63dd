#pragma once

#include <array>
#include <string_view>

#include "text/fixed_string.hpp"
#include "text/text.hpp"

namespace velorin::ephemeris {

// The position of a body in the body table; every per-body value uses it.
enum BodyIndex : int {
  kSun = 1,
  kMoon = 2,
  kLunarNode = 3,
  kAscendant = 4,
  kPars = 5,
  kMercury = 6,
  kVenus = 7,
  kMars = 8,
  kJupiter = 9,
  kSaturn = 10,
  kUranus = 11,
  kNeptune = 12,
  kPluto = 13,
};

// Slots 1 to 13 by BodyIndex, one per body; slot 0 is unused.
inline constexpr int kBodySlotCount = kPluto + 1;
// The same and slot 14, the room the aspect search may use.
inline constexpr int kSlotCount = kBodySlotCount + 1;

// The retro column of a body that does not move backwards.
inline constexpr std::string_view kNoRetroText = "     ";

using Longitudes = std::array<double, kSlotCount>;

struct BodySlots {
  Longitudes longitude{};                                       // degrees, 0 <= value < 360
  std::array<double, kSlotCount> latitude{};                    // degrees (Sun, planets)
  std::array<text::AngleLongText, kSlotCount> longitudeText{};  // 18 characters
  std::array<text::AngleShortText, kSlotCount> latitudeText{};  // 6 characters ("-01.30")
  std::array<text::FixedString<6>, kSlotCount> retroText{};     // "retro" or kNoRetroText
};

// Kept from the Sun's call to the planets' call of one cycle.
struct EarthState {
  std::array<double, 3> position{};     // the Earth's heliocentric X, Y, Z
  std::array<double, 3> sunVelocity{};  // the Earth's velocity reversed, units per day
};

}  // namespace velorin::ephemeris
