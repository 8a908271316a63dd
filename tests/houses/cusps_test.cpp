#include "houses/cusps.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "houses/angles.hpp"
#include "maths/angle_math.hpp"
#include "support/chart_rows.hpp"
#include "support/epoch.hpp"
#include "support/reference_texts.hpp"

namespace velorin::houses {
namespace {

constexpr auto kHouses = static_cast<std::size_t>(kHouseCount);

using maths::degToRad;
using support::longitudeDifference;

using support::kEpochObliquity;

// The chart angles at the epoch for a local sidereal time and latitude in degrees.
Angles anglesAt(double siderealDegrees, double latitudeDegrees) {
  return computeAngles(support::epochTimeScale(),
                       support::longitudeForSiderealTime(siderealDegrees),
                       degToRad(latitudeDegrees));
}

class CuspsTest : public ::testing::Test {
 protected:
  Cusps cuspsAt(HouseSystem system, double siderealDegrees, double latitudeDegrees) {
    angles_ = anglesAt(siderealDegrees, latitudeDegrees);
    const ComputedCusps computed =
        computeCusps(system, angles_, kEpochObliquity, degToRad(latitudeDegrees), signs_);
    angles_.ascendant = computed.ascendant;
    return computed.cusps;
  }

  // Twelve values in [0, 360) that go once around the circle in house order.
  static void expectCircularOrder(const Cusps& c) {
    double total = 0;
    for (std::size_t i = 1; i <= kHouses; ++i) {
      ASSERT_TRUE(std::isfinite(c.cusp[i])) << "cusp " << i;
      ASSERT_GE(c.cusp[i], 0.0) << "cusp " << i;
      ASSERT_LT(c.cusp[i], 360.0) << "cusp " << i;
      const double step = maths::reduceModulo(c.cusp[i == kHouses ? 1 : i + 1] - c.cusp[i], 360.0);
      EXPECT_LE(step, 180.0) << "after cusp " << i;
      total += step;
    }
    EXPECT_NEAR(total, 360.0, 1e-9);
    EXPECT_EQ(c.cusp[kHouses + 1], c.cusp[1]);
  }

  const text::SignTable signs_ = support::standardSigns();
  Angles angles_;
};

constexpr HouseSystem kAllSystems[] = {HouseSystem::placidus, HouseSystem::koch,
                                       HouseSystem::equal};

TEST_F(CuspsTest, ReproduceReferenceCharts) {
  const struct {
    HouseSystem system;
    const char* column;
  } kSystems[] = {{HouseSystem::placidus, "placidus_"},
                  {HouseSystem::koch, "koch_"},
                  {HouseSystem::equal, "equal_"}};
  const std::vector<support::ChartRow> rows = support::loadChartRows();
  ASSERT_EQ(rows.size(), 300u);
  for (const support::ChartRow& row : rows) {
    for (const auto& s : kSystems) {
      SCOPED_TRACE(row.trace() + " " + s.column);
      const Angles angles =
          computeAngles(row.timeScale(), row.longitudeEast(), row.latitudeNorth());
      const ComputedCusps computed =
          computeCusps(s.system, angles, row.timeScale().obliquity, row.latitudeNorth(), signs_);
      const Cusps& c = computed.cusps;
      EXPECT_FALSE(c.porphyryFallback);
      EXPECT_EQ(computed.ascendant, angles.ascendant);
      for (int i = 1; i <= kHouseCount; ++i) {
        const double expected = row.number(s.column + std::to_string(i));
        EXPECT_NEAR(longitudeDifference(c.cusp[static_cast<std::size_t>(i)], expected), 0.0, 1e-9)
            << "cusp " << i;
      }
    }
  }
}

// The text step writes the sign-mode text of each cusp into its own slot.
TEST_F(CuspsTest, CuspTextsOfAReferenceChart) {
  // 22.06.2083 15.00 zone 5.00 dst 1.00, 98.56 W 9.00 S
  const Angles angles{5.355048684145118, 304.4876091113144, 36.92569309689867};
  const char* const kPlacidus[] = {
      "06.55 Taurus      ", "06.19 Gemini      ", "05.03 Cancer      ", "04.29 Leo         ",
      "05.31 Virgo       ", "07.06 Libra       ", "06.55 Scorpio     ", "06.19 Sagittarius ",
      "05.03 Capricorn   ", "04.29 Aquarius    ", "05.31 Pisces      ", "07.06 Aries       "};
  const Cusps c =
      computeCusps(HouseSystem::placidus, angles, 0.4089030641221113, degToRad(-9.0), signs_).cusps;
  for (std::size_t i = 1; i <= kHouses; ++i) {
    SCOPED_TRACE(testing::Message() << "cusp " << i);
    EXPECT_EQ(c.cuspText[i].view(), kPlacidus[i - 1]);
  }
  EXPECT_TRUE(c.cuspText[0].empty());
}

TEST_F(CuspsTest, EqualCuspsFromTheAscendant) {
  const Cusps c = equalCusps(5.09, signs_);
  EXPECT_EQ(c.cuspText[1].view(), "05.05 Aries       ");
  EXPECT_EQ(c.cuspText[10].view(), "05.05 Capricorn   ");
  EXPECT_NEAR(c.cusp[10], 275.09, 1e-12);
  expectCircularOrder(c);
  for (std::size_t i = 1; i < kHouses; ++i) {
    EXPECT_NEAR(maths::reduceModulo(c.cusp[i + 1] - c.cusp[i], 360.0), 30.0, 1e-12);
  }
}

// A cusp that rounding puts on 360 is stored as 0 and shows 0 Aries.
TEST_F(CuspsTest, CuspOnAWholeTurnIsZero) {
  const struct {
    double ascendant;
    std::size_t zeroCusp;
  } kCases[] = {{std::nextafter(30.0, 0.0), 12},
                {std::nextafter(60.0, 0.0), 11},
                {std::nextafter(90.0, 0.0), 10},
                {0.0, 1},
                {330.0, 2}};
  for (const auto& k : kCases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << k.ascendant);
    const Cusps c = equalCusps(k.ascendant, signs_);
    EXPECT_EQ(c.cusp[k.zeroCusp], 0.0);
    EXPECT_EQ(c.cuspText[k.zeroCusp].view(), "00.00 Aries       ");
    expectCircularOrder(c);
  }
}

// At the equator every semi-arc is a quarter circle: Placidus and Koch coincide
// (to the guard's 1E-07 degree near a sidereal time of 0, which no text shows).
TEST_F(CuspsTest, PlacidusAndKochCoincideAtTheEquator) {
  for (double st = 0.0; st < 360.0; st += 15.0) {
    SCOPED_TRACE(testing::Message() << "sidereal " << st);
    const Cusps placidus = cuspsAt(HouseSystem::placidus, st, 0.0);
    const Cusps koch = cuspsAt(HouseSystem::koch, st, 0.0);
    for (std::size_t i = 1; i <= kHouses; ++i) {
      EXPECT_NEAR(longitudeDifference(placidus.cusp[i], koch.cusp[i]), 0.0, 5e-7) << "cusp " << i;
    }
  }
}

// The angles as cusps, opposite cusps and circular order, over latitudes where
// every ecliptic point rises and sets. Koch computes cusps 1 and 10 from their
// own formulas: they meet the angles to rounding and to the guard's 1E-07 degree.
TEST_F(CuspsTest, AnglesAndOppositeCusps) {
  for (const HouseSystem system : kAllSystems) {
    for (int latitude = -66; latitude <= 66; latitude += 11) {
      for (double st = 0.0; st < 360.0; st += 10.0) {
        SCOPED_TRACE(testing::Message() << "system " << static_cast<int>(system) << " latitude "
                                        << latitude << " sidereal " << st);
        const Cusps c = cuspsAt(system, st, latitude);
        ASSERT_FALSE(c.porphyryFallback);
        const double kochRounding = system == HouseSystem::koch ? 5e-7 : 1e-12;
        if (system == HouseSystem::equal) {
          EXPECT_NEAR(longitudeDifference(c.cusp[10], angles_.ascendant + 270.0), 0.0, 1e-12);
        } else {
          EXPECT_NEAR(longitudeDifference(c.cusp[10], angles_.midheaven), 0.0, kochRounding);
        }
        if (system == HouseSystem::placidus) {
          EXPECT_EQ(c.cusp[1], angles_.ascendant);
        } else {
          EXPECT_NEAR(longitudeDifference(c.cusp[1], angles_.ascendant), 0.0, kochRounding);
        }
        for (std::size_t i = 1; i <= 6; ++i) {
          EXPECT_NEAR(longitudeDifference(c.cusp[i + 6], c.cusp[i] + 180.0), 0.0, kochRounding)
              << "cusp " << i;
        }
        if (std::abs(latitude) <= 55) expectCircularOrder(c);
      }
    }
  }
}

// A Placidus cusp iterated until it stands still, in full precision: the point
// whose right ascension lies the given fraction of its semi-arc from the meridian.
double convergedPlacidus(double ramc, double phi, double epsilon, double fraction, bool below) {
  double r = ramc + (below ? M_PI - M_PI / 2 * fraction : M_PI / 2 * fraction);
  for (int i = 0; i < 1000; ++i) {
    const double declination = std::atan(std::sin(r) * std::tan(epsilon));
    const double diurnal = std::acos(-std::tan(declination) * std::tan(phi));
    r = below ? ramc + M_PI - (M_PI - diurnal) * fraction : ramc + diurnal * fraction;
  }
  return std::atan2(std::sin(r), std::cos(r) * std::cos(epsilon)) * 180.0 / M_PI;
}

TEST_F(CuspsTest, PlacidusNearTheConvergedPoints) {
  const struct {
    std::size_t cusp;
    double fraction;
    bool below;
  } kPoints[] = {
      {11, 1.0 / 3.0, false}, {12, 2.0 / 3.0, false}, {2, 2.0 / 3.0, true}, {3, 1.0 / 3.0, true}};
  for (const int latitude : {50, -50}) {
    for (double st = 0.0; st < 360.0; st += 5.0) {
      const Cusps c = cuspsAt(HouseSystem::placidus, st, latitude);
      for (const auto& p : kPoints) {
        SCOPED_TRACE(testing::Message()
                     << "latitude " << latitude << " sidereal " << st << " cusp " << p.cusp);
        const double converged = convergedPlacidus(angles_.siderealTime, degToRad(latitude),
                                                   kEpochObliquity, p.fraction, p.below);
        EXPECT_NEAR(longitudeDifference(c.cusp[p.cusp], converged), 0.0, 0.003);
      }
    }
  }
}

// The semi-arc is the arccosine in [0, pi] also at a cosine of exactly -1 (a
// point on the edge of never setting): the cusp continues the values beside it.
TEST(PlacidusPoint, SemiArcAtTheEdgeOfTheRange) {
  const double epsilon = M_PI / 4;
  const double edge = std::atan(1.0000000000000002);  // tan(edge) * tan(epsilon) == 1
  const double st = M_PI / 2 - degToRad(30.0);
  const double start = M_PI / 2;  // sin(start) == 1: the first cosine is exactly -1
  const std::optional<double> atEdge = placidusPoint(start, 1.5, false, st, epsilon, edge);
  const std::optional<double> inside =
      placidusPoint(start, 1.5, false, st, epsilon, std::atan(1.0 - 1e-12));
  ASSERT_TRUE(atEdge && inside);
  EXPECT_NEAR(longitudeDifference(*atEdge, *inside), 0.0, 1e-3);
  EXPECT_FALSE(placidusPoint(start, 1.5, false, st, epsilon, std::atan(1.0 + 1e-9)));
}

TEST(Porphyry, QuadrantsInThirds) {
  const text::SignTable signs = support::standardSigns();
  const Cusps c = porphyryCusps(300.0, 60.0, signs);
  const double kExpected[] = {60, 80, 100, 120, 160, 200, 240, 260, 280, 300, 340, 20};
  for (std::size_t i = 1; i <= kHouses; ++i) {
    EXPECT_NEAR(c.cusp[i], kExpected[i - 1], 1e-12) << "cusp " << i;
  }
  EXPECT_EQ(c.cuspText[11].view(), "10.00 Pisces      ");
  EXPECT_TRUE(c.porphyryFallback);
  EXPECT_EQ(c.cusp[kHouses + 1], c.cusp[1]);
}

TEST(Porphyry, EasternAscendant) {
  const struct {
    double midheaven, ascendant, eastern;
  } kCases[] = {
      {300.0, 30.0, 30.0},    // 90 degrees after the Midheaven
      {300.0, 120.0, 120.0},  // exactly opposite: kept
      {300.0, 200.0, 20.0},   // the setting point: turned to the rising one
      {10.0, 350.0, 170.0},   // behind the Midheaven across 0 degrees
      {350.0, 5.0, 5.0},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(testing::Message() << k.midheaven << " " << k.ascendant);
    EXPECT_NEAR(easternAscendant(k.midheaven, k.ascendant), k.eastern, 1e-12);
  }
}

// Beyond the polar circle the quadrant systems fall back to Porphyry cusps on
// the eastern Ascendant where their formulas have no value or give no ordered
// houses; the Midheaven stays. Koch has no value where the sine of the
// Midheaven degree's ascensional difference would exceed 1, and mostly
// unordered houses where it is defined.
TEST_F(CuspsTest, PolarLatitudesFallBackToPorphyry) {
  for (const HouseSystem system : {HouseSystem::placidus, HouseSystem::koch}) {
    for (const double latitude : {66.9, -66.9, 67.0, -67.0}) {
      int fallbacks = 0;
      int kochDefinedFallbacks = 0;
      int kochKept = 0;
      for (double st = 0.0; st < 360.0; st += 2.5) {
        SCOPED_TRACE(testing::Message() << "system " << static_cast<int>(system) << " latitude "
                                        << latitude << " sidereal " << st);
        const Angles zenithRule = anglesAt(st, latitude);
        const Cusps c = cuspsAt(system, st, latitude);
        for (std::size_t i = 1; i <= kHouses; ++i) {
          ASSERT_TRUE(std::isfinite(c.cusp[i]));
          ASSERT_GE(c.cusp[i], 0.0);
          ASSERT_LT(c.cusp[i], 360.0);
          ASSERT_EQ(c.cuspText[i].size(), 18u);
        }
        expectCircularOrder(c);
        if (system == HouseSystem::koch) {
          // |sin st| > 1 / (tan 66.9 tan 23.452294) = 0.98320 or, at 67.0, 0.97845:
          // within 10.52 or 11.92 degrees of sidereal time 90 and 270 the formula has
          // no value.
          const double halfWidth = std::abs(latitude) < 66.95 ? 10.52 : 11.92;
          if (std::abs(st - 90.0) < halfWidth || std::abs(st - 270.0) < halfWidth) {
            EXPECT_TRUE(c.porphyryFallback);
          } else if (c.porphyryFallback) {
            ++kochDefinedFallbacks;
          } else {
            ++kochKept;
          }
        }
        if (!c.porphyryFallback) {
          EXPECT_EQ(angles_.ascendant, zenithRule.ascendant);
          continue;
        }
        ++fallbacks;
        EXPECT_EQ(c.cusp[1], angles_.ascendant);
        EXPECT_EQ(c.cusp[10], angles_.midheaven);
        EXPECT_EQ(angles_.midheaven, zenithRule.midheaven);
        EXPECT_LE(maths::reduceModulo(angles_.ascendant - angles_.midheaven, 360.0), 180.0);
        // the zenith rule's point or its opposite
        const double turn = std::abs(longitudeDifference(angles_.ascendant, zenithRule.ascendant));
        EXPECT_TRUE(turn == 0.0 || std::abs(turn - 180.0) < 1e-9) << turn;
      }
      EXPECT_GT(fallbacks, 0);
      if (system == HouseSystem::koch) {
        EXPECT_GT(kochDefinedFallbacks, 0);
        EXPECT_GT(kochKept, 0);
      }
    }
  }
}

TEST_F(CuspsTest, NoFallbackBelowThePolarCircle) {
  for (const HouseSystem system : {HouseSystem::placidus, HouseSystem::koch}) {
    for (const double latitude : {66.0, -66.0}) {
      for (double st = 0.0; st < 360.0; st += 0.5) {
        SCOPED_TRACE(testing::Message() << "system " << static_cast<int>(system) << " latitude "
                                        << latitude << " sidereal " << st);
        ASSERT_FALSE(cuspsAt(system, st, latitude).porphyryFallback);
      }
    }
  }
}

TEST_F(CuspsTest, EqualHousesNeverFallBack) {
  for (const double latitude : {67.0, -67.0, 66.9, -66.9}) {
    for (double st = 0.0; st < 360.0; st += 2.5) {
      SCOPED_TRACE(testing::Message() << "latitude " << latitude << " sidereal " << st);
      const Angles zenithRule = anglesAt(st, latitude);
      const Cusps c = cuspsAt(HouseSystem::equal, st, latitude);
      EXPECT_FALSE(c.porphyryFallback);
      EXPECT_EQ(angles_.ascendant, zenithRule.ascendant);
      EXPECT_NEAR(longitudeDifference(c.cusp[1], zenithRule.ascendant), 0.0, 1e-12);
      expectCircularOrder(c);
    }
  }
}

}  // namespace
}  // namespace velorin::houses
