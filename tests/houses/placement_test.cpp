#include "houses/placement.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "houses/angles.hpp"
#include "houses/cusps.hpp"
#include "maths/angle_math.hpp"
#include "support/chart_rows.hpp"
#include "support/epoch.hpp"
#include "support/reference_texts.hpp"

namespace velorin::houses {
namespace {

constexpr auto kHouses = static_cast<std::size_t>(kHouseCount);

Cusps cuspsOf(const std::array<double, kHouses>& values) {
  Cusps c;
  for (std::size_t i = 1; i <= kHouses; ++i) c.cusp[i] = values[i - 1];
  c.cusp[kHouses + 1] = c.cusp[1];
  return c;
}

// One set of cusps and where bodies at given longitudes fall; every body at
// the same longitude falls in the same house.
struct CuspSet {
  const char* what;
  std::array<double, kHouses> cusps;
  struct Placed {
    double longitude;
    const char* house;
  };
  std::vector<Placed> placed;
};

void expectHouses(const std::vector<CuspSet>& sets) {
  for (const CuspSet& set : sets) {
    SCOPED_TRACE(set.what);
    const Cusps cusps = cuspsOf(set.cusps);
    for (const CuspSet::Placed& p : set.placed) {
      SCOPED_TRACE(testing::Message() << "body at " << p.longitude);
      ephemeris::Longitudes longitude{};
      longitude.fill(p.longitude);
      const auto houses = placeInHouses(cusps, longitude);
      for (int body = ephemeris::kSun; body <= ephemeris::kPluto; ++body) {
        EXPECT_EQ(houses[static_cast<std::size_t>(body)].view(), p.house) << "body " << body;
      }
    }
  }
}

// Equal houses from an Ascendant of 35 degrees: cusps 35, 65, ..., 335, 5; the
// house across 0 degrees is 11.
TEST(Placement, EqualHousesFromAscendant35) {
  const Cusps cusps = equalCusps(35.0, support::standardSigns());
  const struct {
    ephemeris::BodyIndex body;
    double longitude;
    const char* house;
  } kCases[] = {
      {ephemeris::kSun, 0.0, "11"},  // 0 degrees lies in the wrap house
      {ephemeris::kMoon, 350.0, "11"},
      {ephemeris::kLunarNode, 10.0, "12"},
      {ephemeris::kAscendant, 35.0, "01"},  // on cusp 1
      {ephemeris::kPars, 64.999, "01"},
      {ephemeris::kMercury, 65.0, "02"},  // on a cusp: the house that begins there
      {ephemeris::kVenus, 100.0, "03"},
      {ephemeris::kMars, 155.0, "05"},
      {ephemeris::kJupiter, 215.0, "07"},
      {ephemeris::kSaturn, 300.0, "09"},
      {ephemeris::kUranus, 334.9999, "10"},
      {ephemeris::kNeptune, 335.0, "11"},  // on the cusp of the wrap house
      {ephemeris::kPluto, 5.0, "12"},      // on the cusp after the wrap house
  };
  ephemeris::Longitudes longitude{};
  for (const auto& k : kCases) longitude[k.body] = k.longitude;
  const auto houses = placeInHouses(cusps, longitude);
  for (const auto& k : kCases) {
    SCOPED_TRACE(testing::Message() << "body " << k.body << " at " << k.longitude);
    EXPECT_EQ(houses[k.body].view(), k.house);
  }
  EXPECT_TRUE(houses[0].empty());
}

TEST(Placement, WrapHouseAtEachPosition) {
  expectHouses({
      {"cusp 1 exactly 0: the cusps rise from 1 to 12, house 12 runs up to 360",
       {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330},
       {{0.0, "01"}, {359.99, "12"}, {330.0, "12"}}},
      {"unequal quadrant cusps with the wrap in house 12",
       {20, 48, 79, 112, 145, 174, 200, 228, 259, 292, 325, 354},
       {{355.0, "12"}}},
      {"unequal quadrant cusps with the wrap in house 3",
       {300, 330, 350, 20, 60, 100, 120, 150, 170, 200, 240, 280},
       {{359.0, "03"}, {0.0, "03"}, {350.0, "03"}, {20.0, "04"}, {299.999, "12"}, {300.0, "01"}}},
  });
}

// Cusps out of order (Koch near the polar circle) or all in one point still
// give every body a house from 01 to 12.
TEST(Placement, AnyCuspsGiveAHouse) {
  expectHouses({
      {"two descents: the first one (house 2) takes what no range holds; where ranges overlap "
       "the first range holds the body",
       {10, 50, 40, 90, 120, 150, 190, 230, 220, 270, 300, 330},
       {{5.0, "02"}, {335.0, "02"}, {45.0, "01"}, {225.0, "07"}, {235.0, "09"}}},
      {"all cusps in one point: no range holds anything",
       {42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42, 42},
       {{42.0, "01"}, {200.0, "01"}}},
  });
}

bool inCircularOrder(const Cusps& c) {
  double total = 0;
  for (std::size_t i = 1; i <= kHouses; ++i) {
    const double step = maths::reduceModulo(c.cusp[i + 1] - c.cusp[i], 360.0);
    if (step > 180.0) return false;
    total += step;
  }
  return std::abs(total - 360.0) < 1e-9;
}

// The Koch formula beyond the polar circle, where its arcsine is still
// defined, gives cusps out of order (the chart takes Porphyry cusps instead);
// every longitude still gets a house from 01 to 12.
TEST(Placement, KochCuspsOutOfOrder) {
  const text::SignTable signs = support::standardSigns();
  const double epsilon = support::kEpochObliquity;
  int outOfOrder = 0;
  for (const double latitude : {66.9, -66.9}) {
    for (double st = 0.0; st < 360.0; st += 5.0) {
      const Angles angles =
          computeAngles(support::epochTimeScale(), support::longitudeForSiderealTime(st),
                        maths::degToRad(latitude));
      const std::optional<Cusps> koch =
          kochCusps(angles, epsilon, maths::degToRad(latitude), signs);
      if (!koch) continue;
      const Cusps& cusps = *koch;
      if (!inCircularOrder(cusps)) ++outOfOrder;
      for (double lon = 0.0; lon < 360.0; lon += 1.0) {
        ephemeris::Longitudes longitude{};
        longitude.fill(lon);
        const std::string text(placeInHouses(cusps, longitude)[ephemeris::kMars].view());
        ASSERT_TRUE(text.size() == 2 && text >= "01" && text <= "12")
            << "\"" << text << "\" at " << latitude << " sidereal " << st << " body " << lon;
      }
    }
  }
  EXPECT_GT(outOfOrder, 0);
}

}  // namespace
}  // namespace velorin::houses
