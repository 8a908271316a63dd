/*
 * Drives computeBodies over ranges of body numbers and checks both what it reads and what it
 * computes. The element values come from a stream that only moves forward, so bodies must be asked
 * for in rising order and the Sun first; the Sun's call and the planets' calls also share one
 * EarthState. CountingStream shows whether each call takes exactly its own block, since one value
 * too many or too few would shift the elements of the bodies after it. The results are then
 * compared with stored charts and, more loosely, with a modern reference.
 */
#include "ephemeris/planets.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "support/chart_rows.hpp"
#include "support/element_values.hpp"
#include "support/reference_texts.hpp"

namespace velorin::ephemeris {
namespace {

using support::CountingStream;
using support::standardSigns;

// The reference values are reproduced to rounding (1e-13 here); a constant
// taken in double instead of single precision already shifts a longitude by
// some 1e-11 degrees.
constexpr double kSameAlgorithmDegrees = 1e-11;

// The name also completes the chart columns: "sun" gives lon_sun, lat_sun, retro_sun and ref_sun.
struct BodyColumn {
  BodyIndex body;
  const char* name;
  double referenceMinutes;  // largest distance from the modern reference, 1800-2099, with margin
};

// clang-format off
// The bodies of the element stream; tolerances in minutes of arc.
constexpr BodyColumn kBodies[] = {
    {kSun,     "sun",       2.0},
    {kMercury, "mercury",   3.0},
    {kVenus,   "venus",     2.5},
    {kMars,    "mars",      4.5},
    {kJupiter, "jupiter",  45.0},
    {kSaturn,  "saturn",   35.0},
    {kUranus,  "uranus",    9.0},
    {kNeptune, "neptune", 120.0},
    {kPluto,   "pluto",   120.0},
};
// clang-format on

// One cycle's two calls for the given centuries.
struct Computed {
  BodySlots bodies;
  EarthState earth;
  std::size_t sunReads = 0;
  std::size_t planetReads = 0;
};

// Makes the two calls in the order the stream demands. Stream, EarthState and slots are new for
// each moment, so nothing carries over from one date to the next.
Computed computeAll(double centuries, const text::SignTable& signs) {
  Computed c;
  CountingStream stream;
  computeBodies(1, 1, centuries, stream, signs, c.earth, c.bodies);
  c.sunReads = stream.reads();
  computeBodies(6, 13, centuries, stream, signs, c.earth, c.bodies);
  // The stream counts from its creation, so the Sun's 16 reads are taken off: 393 - 16 = 377.
  c.planetReads = stream.reads() - c.sunReads;
  return c;
}

TEST(ComputeBodies, ConsumesExactlyTheSunsAndThePlanetsValues) {
  const text::SignTable signs = standardSigns();
  // The number of values read must not depend on the date, so the ends of the range and moments
  // between them are tried.
  for (double centuries : {-1.0, 0.0, 0.99, 2.0}) {
    SCOPED_TRACE(centuries);
    const Computed c = computeAll(centuries, signs);
    EXPECT_EQ(c.sunReads, 16u);
    EXPECT_EQ(c.planetReads, 377u);
    // a read past the end would have given NaN somewhere
    for (const BodyColumn& b : kBodies)
      EXPECT_TRUE(std::isfinite(c.bodies.longitude[b.body])) << b.name;
  }
}

TEST(ComputeBodies, OnePlanetAtATimeTakesItsOwnBlock) {
  // Jupiter has no z group: 16 + 2 x (3 + 33); Saturn 16 + 2 x 18 + 15.
  const text::SignTable signs = standardSigns();
  const struct {
    int body;
    std::size_t values;
  } kCases[] = {{kMercury, 16}, {kVenus, 16},  {kMars, 16},    {kJupiter, 88},
                {kSaturn, 67},  {kUranus, 58}, {kNeptune, 58}, {kPluto, 58}};
  CountingStream stream;
  BodySlots bodies;
  EarthState earth;
  // Comes before the planets because the Sun's 16 values stand first in the stream, and the
  // planets' calls receive the EarthState used here.
  computeBodies(1, 1, 0.5, stream, signs, earth, bodies);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body);
    const std::size_t before = stream.reads();
    // The cases must stay in this order: each call starts reading where the one before it stopped.
    computeBodies(c.body, c.body, 0.5, stream, signs, earth, bodies);
    EXPECT_EQ(stream.reads() - before, c.values);
  }
  // Sun and planets together use up the stream: 16 + 3 x 16 + 88 + 67 + 3 x 58 = 393 values.
  EXPECT_EQ(stream.reads(), support::kElementValues.size());
}

TEST(ComputeBodies, RangesWithoutElementBlocksReadNothing) {
  const text::SignTable signs = standardSigns();
  CountingStream stream;
  BodySlots bodies;
  EarthState earth;
  // Bodies 2 to 5 lie between the Sun and Mercury but have no elements. A single read for them
  // would leave Mercury with the wrong values.
  computeBodies(2, 5, 0.5, stream, signs, earth, bodies);
  computeBodies(0, 0, 0.5, stream, signs, earth, bodies);
  computeBodies(14, 20, 0.5, stream, signs, earth, bodies);
  EXPECT_EQ(stream.reads(), 0u);
  // the whole range reads the stream in step
  computeBodies(1, 13, 0.5, stream, signs, earth, bodies);
  // One call from 1 to 13 must consume as much as the separate calls do, passing over 2 to 5 on
  // its way.
  EXPECT_EQ(stream.reads(), support::kElementValues.size());
}

TEST(ComputeBodies, ReproducesTheReferenceCharts) {
  const text::SignTable signs = standardSigns();
  const auto rows = support::loadChartRows();
  ASSERT_EQ(rows.size(), 300u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.trace());
    const Computed c = computeAll(row.number("centuries"), signs);
    for (const BodyColumn& b : kBodies) {
      SCOPED_TRACE(b.name);
      const std::string name = b.name;
      const double longitude = row.number("lon_" + name);
      const double latitude = row.number("lat_" + name);
      EXPECT_NEAR(c.bodies.longitude[b.body], longitude, kSameAlgorithmDegrees);
      EXPECT_NEAR(c.bodies.latitude[b.body], latitude, kSameAlgorithmDegrees);
      EXPECT_EQ(c.bodies.retroText[b.body], row.text("retro_" + name) == "1" ? "retro" : "     ");
      // Built from the chart's longitude and not the computed one, so the stored text must show
      // the same minute and sign as the reference.
      const text::AngleTexts longitudeTexts = angleToText(longitude, text::AngleMode::sign, signs);
      const text::AngleTexts latitudeTexts = angleToText(latitude, text::AngleMode::sign, signs);
      EXPECT_EQ(c.bodies.longitudeText[b.body], longitudeTexts.longText);
      EXPECT_EQ(c.bodies.latitudeText[b.body], latitudeTexts.shortText);
    }
  }
}

// Measures the accuracy of the theory itself, where the test before this one only shows that its
// results are reproduced. Each body has its own limit, from 2 minutes for the Sun to 120 for
// Neptune and Pluto.
TEST(ComputeBodies, StaysNearTheModernReference) {
  const text::SignTable signs = standardSigns();
  for (const auto& row : support::loadChartRows()) {
    SCOPED_TRACE(row.trace());
    const Computed c = computeAll(row.number("centuries"), signs);
    for (const BodyColumn& b : kBodies) {
      SCOPED_TRACE(b.name);
      // The difference is taken on the circle, because 359.99 and 0.01 degrees lie close together
      // although plain subtraction gives almost a full turn.
      const double error = support::longitudeDifference(c.bodies.longitude[b.body],
                                                        row.number(std::string("ref_") + b.name));
      EXPECT_LE(std::fabs(error) * 60.0, b.referenceMinutes);
    }
  }
}

TEST(ComputeBodies, SunIsNeverRetrogradeAndLiesOnTheEcliptic) {
  const text::SignTable signs = standardSigns();
  // Steps of about 500 days fall at a different season each time, so the samples cover the whole
  // of the Sun's yearly path.
  for (double centuries = -1.0; centuries <= 2.0; centuries += 0.0137) {
    SCOPED_TRACE(centuries);
    const Computed c = computeAll(centuries, signs);
    EXPECT_EQ(c.bodies.retroText[kSun], "     ");
    // The latitude is tiny but must be above zero, so an exact 0 would fail. The upper limit of
    // 1e-4 degrees is 0.36 seconds of arc, far too little to show in the minutes of the text.
    EXPECT_GT(c.bodies.latitude[kSun], 0.0);
    EXPECT_LT(c.bodies.latitude[kSun], 1e-4);
    // The leading blank holds the place of the minus sign that a southern latitude shows.
    EXPECT_EQ(c.bodies.latitudeText[kSun], " 00.00");
  }
}

}  // namespace
}  // namespace velorin::ephemeris
