/*
 * Checks the two results derived from finished longitudes: the lunar phase, from Sun and Moon, and
 * the pars, from Sun, Moon and Ascendant. computeLunarPhase returns a number with its text,
 * whereas computePars reads three slots of BodySlots and writes longitude and text into a fourth,
 * so those three must be filled before the call. Hand-made cases cover the edges, and the
 * reference charts then cover ordinary births.
 */
#include "ephemeris/derived_points.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/chart_rows.hpp"
#include "support/reference_texts.hpp"

namespace velorin::ephemeris {
namespace {

using support::standardSigns;

TEST(ComputeLunarPhase, DegreesAndMinutesWithoutCarry) {
  const struct {
    double sun;
    double moon;
    // The comparison is exact, so the expected numbers have to be floats; 359.3 as a double is a
    // different real.
    float value;
    const char* text;
  } kCases[] = {
      {100.0, 100.0, 0.0f, "0"},                       // new moon
      {100.5, 100.0, 359.3f, "359.3"},                 // half a degree behind the Sun
      {0.0, 123.5, 123.3f, "123.3"},                   // no trailing zero
      {350.0, 10.0, 20.0f, "20"},                      // across the start of the signs
      {0.0, 10.0 + 59.5 / 60.0, 10.6f, "10.6"},        // 59.5 minutes round to sixty, no carry
      {0.0, 10.0 + 59.4 / 60.0, 10.59f, "10.59"},      // just below stays in the degree
      {200.0, 20.0 + 15.0 / 60.0, 180.15f, "180.15"},  // full moon and a quarter degree
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    const LunarPhase phase = computeLunarPhase(c.sun, c.moon);
    EXPECT_EQ(phase.value, c.value);
    EXPECT_EQ(std::string(phase.text.view()), c.text);
  }
}

TEST(ComputePars, MoonMinusSunPlusAscendantInOneTurn) {
  const text::SignTable signs = standardSigns();
  const struct {
    double sun;
    double moon;
    double ascendant;
    double pars;
    // Degrees and minutes within a sign of 30 degrees: 130 = 4 x 30 + 10 is 10.00 in the fifth
    // sign, Leo. The name is padded to twelve characters, and those blanks count in the
    // comparison.
    const char* text;
  } kCases[] = {
      {123.0, 123.0, 45.5, 45.5, "15.30 Taurus      "},   // Moon on the Sun: the Ascendant
      {10.0, 200.0, 300.0, 130.0, "10.00 Leo         "},  // 490 reduced once
      {300.0, 10.0, 20.0, 90.0, "00.00 Cancer      "},    // -270 raised once
      {10.0, 20.0, 350.0, 0.0, "00.00 Aries       "},     // exactly a whole turn
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // New slots for each case, so a result left by the row before cannot pass for this one.
    BodySlots bodies;
    bodies.longitude[kSun] = c.sun;
    bodies.longitude[kMoon] = c.moon;
    bodies.longitude[kAscendant] = c.ascendant;
    computePars(signs, bodies);
    EXPECT_DOUBLE_EQ(bodies.longitude[kPars], c.pars);
    EXPECT_EQ(std::string(bodies.longitudeText[kPars].view()), c.text);
  }
}

// The lunar phase texts of the reports in tests/report/golden/ whose births are
// reference charts.
TEST(DerivedPoints, LunarPhaseTextsOfTheGoldenReports) {
  const struct {
    const char* date;
    const char* text;
  } kCases[] = {
      {"25.11.1807", "294.19"},
      {"29.06.1890", "145.53"},
      {"22.03.1931", "39.34"},
      {"16.01.2032", "59.42"},
  };
  const auto rows = support::loadChartRows();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.date);
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const auto& r) { return r.text("date") == c.date; });
    // Has to stop the test here, because the lines below dereference the iterator.
    ASSERT_NE(row, rows.end());
    const LunarPhase phase = computeLunarPhase(row->number("lon_sun"), row->number("lon_moon"));
    EXPECT_EQ(phase.text.view(), c.text);
  }
}

TEST(DerivedPoints, ReproduceTheReferenceCharts) {
  const text::SignTable signs = standardSigns();
  const auto rows = support::loadChartRows();
  // Without this count a shortened table would pass with fewer charts checked.
  ASSERT_EQ(rows.size(), 300u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.trace());
    const LunarPhase phase = computeLunarPhase(row.number("lon_sun"), row.number("lon_moon"));
    // Narrowed to single precision before the exact comparison: a number such as 145.53 is not the
    // same real in float and double.
    const auto expected = static_cast<float>(row.number("lunarPhase"));
    EXPECT_EQ(phase.value, expected);

    BodySlots bodies;
    bodies.longitude[kSun] = row.number("lon_sun");
    bodies.longitude[kMoon] = row.number("lon_moon");
    bodies.longitude[kAscendant] = row.number("lon_asc");
    computePars(signs, bodies);
    EXPECT_NEAR(bodies.longitude[kPars], row.number("lon_pars"), 1e-9);
    // The expected text is built from the reference longitude, not from the computed one, so an
    // error large enough to change the printed minute shows here too.
    EXPECT_EQ(bodies.longitudeText[kPars],
              angleToText(row.number("lon_pars"), text::AngleMode::sign, signs).longText);
  }
}

}  // namespace
}  // namespace velorin::ephemeris
