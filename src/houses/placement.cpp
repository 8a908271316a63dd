/*
 * Finds the house whose range wraps past 0 degrees once, then tests each body against the cusp
 * ranges, with that house as the default.
 */
#include "houses/placement.hpp"

namespace velorin::houses {
namespace {

constexpr auto kHouses = static_cast<std::size_t>(kHouseCount);

}  // namespace

HouseTexts placeInHouses(const Cusps& cusps, const ephemeris::Longitudes& longitude) noexcept {
  auto cusp = cusps.cusp;
  // Set on the local copy, so the caller need not have filled slot 13.
  cusp[kHouses + 1] = cusp[1];

  // the house that contains 0 degrees
  int wrap = 1;
  for (std::size_t h = 1; h <= kHouses; ++h) {
    if (cusp[h] > cusp[h + 1]) {
      wrap = static_cast<int>(h);
      break;
    }
  }

  HouseTexts houseText{};
  for (std::size_t body = ephemeris::kSun; body <= ephemeris::kPluto; ++body) {
    // If the wrapping house runs from 340 to 10, longitudes 350 and 5 both fail its range test and
    // keep this value.
    int house = wrap;
    for (std::size_t h = 1; h <= kHouses; ++h) {
      if (cusp[h] <= longitude[body] && longitude[body] < cusp[h + 1]) {
        house = static_cast<int>(h);
        break;
      }
    }
    houseText[body] = text::twoDigitField(house);
  }
  return houseText;
}

}  // namespace velorin::houses
