#include "chart/chart.hpp"

#include "ephemeris/derived_points.hpp"
#include "ephemeris/moon.hpp"
#include "ephemeris/planets.hpp"
#include "houses/angles.hpp"
#include "houses/cusps.hpp"
#include "houses/placement.hpp"
#include "maths/angle_math.hpp"
#include "maths/units.hpp"

namespace velorin::chart {
using text::clockTimeText;
using text::SignTable;

namespace {

using ephemeris::kLunarNode;
using ephemeris::kPars;

// The sidereal time as the report shows it: south of the equator 12 hours
// from the sidereal time of the angles, in radians from 0 to 2 pi.
[[nodiscard]] double shownSiderealTime(double siderealTime, double latitudeNorth) noexcept {
  double x = siderealTime;
  if (latitudeNorth < 0.0) x -= maths::kPi;
  if (x < 0.0) x += 2.0 * maths::kPi;
  return x;
}

}  // namespace

void computeChart(const entry::BirthRecord& record, const ReferenceTables& tables,
                  ephemeris::RealStream& stream, ChartState& chart) {
  const SignTable& signs = tables.signs;
  ephemeris::BodySlots& bodies = chart.bodies;

  chart.time = timescale::computeTimeScale(entry::birthInstant(record));

  chart.angles = houses::computeAngles(chart.time, record.longitudeEast, record.latitudeNorth);
  const houses::ComputedCusps cusps = houses::computeCusps(
      record.houseSystem, chart.angles, chart.time.obliquity, record.latitudeNorth, signs);
  chart.cusps = cusps.cusps;
  chart.angles.ascendant = cusps.ascendant;  // the eastern one where the cusps fell back
  bodies.longitude[ephemeris::kAscendant] = chart.angles.ascendant;

  // Clock times of the overview, each shown from 00.00 to 23.59.
  chart.siderealTimeText = clockTimeText(
      maths::radToHours(shownSiderealTime(chart.angles.siderealTime, record.latitudeNorth)));
  chart.greenwichTimeText = clockTimeText(chart.time.universalTime);
  chart.localTimeText =
      clockTimeText(record.longitudeEast / maths::kDegreesPerHour + chart.time.universalTime);

  // The Sun and the planets in one call, side by side; the Moon needs neither.
  ephemeris::computeBodies(ephemeris::kSun, ephemeris::kPluto, chart.time.centuries, stream, signs,
                           chart.earth, bodies);
  ephemeris::computeMoon(chart.time.centuries, signs, bodies);
  chart.lunarPhase = ephemeris::computeLunarPhase(bodies.longitude[ephemeris::kSun],
                                                  bodies.longitude[ephemeris::kMoon]);
  ephemeris::computePars(signs, bodies);
  bodies.retroText[kPars].assign(ephemeris::kNoRetroText);

  chart.houseText = houses::placeInHouses(chart.cusps, bodies.longitude);

  // The planets table always shows the node retrograde on the ecliptic and
  // the Pars on the ecliptic.
  bodies.retroText[kLunarNode].assign("retro ");
  bodies.latitudeText[kLunarNode].assign(" 0.00");
  bodies.latitudeText[kPars].assign("  0.00");

  chart.elementCrossTally = analysis::tallyElementsAndCrosses(bodies.longitude);
  chart.aspects =
      analysis::findAspects(bodies.longitude, chart.cusps.cusp[10], tables.aspectSearch);
}

}  // namespace velorin::chart
