/*
 * Checks the Moon and its node at two levels: moonPosition returns bare numbers, and computeMoon
 * stores the same numbers in BodySlots together with their texts. Neither needs an element stream
 * or an earlier call for another body. Agreement with the stored charts is tight, since they hold
 * the same series, while the distance from the modern Moon is only bounded.
 */
#include "ephemeris/moon.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/chart_rows.hpp"
#include "support/reference_texts.hpp"

namespace velorin::ephemeris {
namespace {

using support::standardSigns;

// Reproduced to rounding; see the planets' reference test.
constexpr double kSameAlgorithmDegrees = 1e-11;
// The series' largest distance from the modern Moon, 1800-2099, with margin.
constexpr double kMoonReferenceMinutes = 12.0;

TEST(ComputeMoon, ReproducesTheReferenceCharts) {
  const text::SignTable signs = standardSigns();
  const auto rows = support::loadChartRows();
  ASSERT_EQ(rows.size(), 300u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.trace());
    const double centuries = row.number("centuries");
    const MoonPosition moon = moonPosition(centuries);
    EXPECT_NEAR(moon.longitude, row.number("lon_moon"), kSameAlgorithmDegrees);
    EXPECT_NEAR(moon.latitude, row.number("lat_moon"), kSameAlgorithmDegrees);
    EXPECT_NEAR(moon.node, row.number("lon_node"), kSameAlgorithmDegrees);
    // Confirms that the chart agrees before the blank retrograde text is demanded below.
    EXPECT_EQ(row.text("retro_moon"), "0");

    BodySlots bodies;
    computeMoon(centuries, signs, bodies);
    // Exact on purpose: computeMoon has to store what moonPosition gives for the same moment,
    // without another rounding.
    EXPECT_EQ(bodies.longitude[kMoon], moon.longitude);
    EXPECT_EQ(bodies.longitude[kLunarNode], moon.node);
    EXPECT_EQ(bodies.longitudeText[kMoon],
              angleToText(row.number("lon_moon"), text::AngleMode::sign, signs).longText);
    EXPECT_EQ(bodies.latitudeText[kMoon],
              angleToText(row.number("lat_moon"), text::AngleMode::sign, signs).shortText);
    EXPECT_EQ(bodies.longitudeText[kLunarNode],
              angleToText(row.number("lon_node"), text::AngleMode::sign, signs).longText);
    EXPECT_EQ(bodies.retroText[kMoon], "     ");

    const double error = support::longitudeDifference(moon.longitude, row.number("ref_moon"));
    EXPECT_LE(std::fabs(error) * 60.0, kMoonReferenceMinutes);
  }
}

TEST(ComputeMoon, LongitudesStayInOneTurnFarFromTheEpoch) {
  // Negative centuries give large negative arguments; the floors bring both back.
  for (double centuries = -1.0; centuries <= 2.0; centuries += 0.00731) {
    SCOPED_TRACE(centuries);
    const MoonPosition moon = moonPosition(centuries);
    EXPECT_GE(moon.longitude, 0.0);
    // Strictly below: a full turn has to appear as 0, or the sign of the longitude would fall
    // outside the twelve.
    EXPECT_LT(moon.longitude, 360.0);
    EXPECT_GE(moon.node, 0.0);
    EXPECT_LT(moon.node, 360.0);
    EXPECT_LE(std::fabs(moon.latitude), 5.4);  // the inclination of the Moon's orbit with its terms
  }
}

TEST(ComputeMoon, LatitudeTextCarriesTheSouthernSign) {
  const text::SignTable signs = standardSigns();
  // 4 November 2015, 06.07 in zone 12: the reference gives -3.76 degrees.
  const double centuries = 1.1583916457525287;
  BodySlots bodies;
  computeMoon(centuries, signs, bodies);
  // Degrees and minutes, not decimals: 0.76 of a degree is between 45 and 46 minutes.
  EXPECT_EQ(bodies.latitudeText[kMoon], "-03.45");
  // The fifth sign starts at 120, so this is a longitude of about 133.65 degrees.
  EXPECT_EQ(bodies.longitudeText[kMoon], "13.39 Leo         ");
}

}  // namespace
}  // namespace velorin::ephemeris
