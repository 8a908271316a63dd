/*
 * Turns a time in centuries into the Moon's longitude, latitude and node, then into the texts
 * shown for them. The mean arguments are polynomials in the time; their differences give the
 * angles that feed three separate sums of sines, one for each result. The calculation keeps no
 * state and depends on the time alone, while the step that fills the slots adds the sign table and
 * writes only entries of the Moon and the node.
 */
#include "ephemeris/moon.hpp"

#include <cmath>

#include "maths/angle_math.hpp"
#include "maths/units.hpp"

namespace velorin::ephemeris {
namespace {

using maths::sinDeg;

using maths::kArcsecondsPerDegree;
using maths::kArcsecondsPerTurn;
using maths::kDegreesPerTurn;

// The four coefficients of the series held in single precision, arcseconds.
constexpr double kLongitudeInequality = static_cast<double>(22639.6f);
// A magnitude only: the series puts the minus sign on this one and on kReductionToEcliptic where
// it uses them.
constexpr double kEvection = static_cast<double>(4586.4f);
constexpr double kVariation = static_cast<double>(2369.9f);
constexpr double kReductionToEcliptic = static_cast<double>(411.6f);

}  // namespace

MoonPosition moonPosition(double centuries) noexcept {
  const double t = centuries;

  // mean arguments, arcseconds
  const double meanLongitude = (1732564379.0 * t - 4.0 * t * t) + 973563.0;
  const double sunPerigee = 6189.0 * t + 1012395.0;
  // The node runs backwards, about 5.37 turns a century, so this goes negative once t passes
  // roughly 0.134.
  const double meanNode = (933060.0 - 6962911.0 * t) + 7.5 * t * t;
  const double moonPerigee = (14648523.0 * t - 37.0 * t * t) + 1203586.0;
  const double meanElongation = (1602961611.0 * t - 5.0 * t * t) + 1262655.0;

  // derived arguments, degrees, not reduced to a circle
  const double l = (meanLongitude - moonPerigee) / kArcsecondsPerDegree;  // Moon's mean anomaly
  // The Moon's mean longitude less its elongation is the Sun's mean longitude. At t = 0 this gives
  // -1301487 arcseconds, about -361.52 degrees, which the sines take as it is.
  const double lp =
      ((meanLongitude - meanElongation) - sunPerigee) / kArcsecondsPerDegree;  // Sun's mean anomaly
  const double f = (meanLongitude - meanNode) / kArcsecondsPerDegree;  // argument of latitude
  const double d = meanElongation / kArcsecondsPerDegree;
  const double d2 = 2.0 * d;

  // longitude series, arcseconds
  double s = kLongitudeInequality * sinDeg(l);
  s += -kEvection * sinDeg(l - d2);
  s += kVariation * sinDeg(d2);
  s += 769.0 * sinDeg(2.0 * l);
  s += -669.0 * sinDeg(lp);
  s += -kReductionToEcliptic * sinDeg(2.0 * f);
  s += -212.0 * sinDeg(2.0 * l - d2);
  s += -206.0 * sinDeg(lp - d2 + l);
  s += 192.0 * sinDeg(l + d2);
  s += -165.0 * sinDeg(lp - d2);
  s += 148.0 * sinDeg(l - lp) * sinDeg(d);
  s += -110.0 * sinDeg(l + lp);
  s += -55.0 * sinDeg(2.0 * f - d2);
  s += -45.0 * sinDeg(2.0 * f + l);
  s += 40.0 * sinDeg(l - 2.0 * f);
  // floor rounds down, so negative sums also come out positive: -3600 arcseconds give -1 + 360 =
  // 359 degrees.
  const double longitude = (meanLongitude + s) / kArcsecondsPerDegree -
                           kDegreesPerTurn * std::floor((meanLongitude + s) / kArcsecondsPerTurn);

  // latitude series, arcseconds
  double b = 18461.5 * sinDeg(f);
  b += 1010.0 * sinDeg(l + f);
  b += -999.0 * sinDeg(f - l);
  b += -624.0 * sinDeg(f - d2);
  b += 199.0 * sinDeg(d2 - l + f);
  b += -167.0 * sinDeg(f - d2 + l);
  b += 177.0 * sinDeg(f + d2);
  b += 62.0 * sinDeg(2.0 * l + f);
  b += -33.0 * sinDeg(f - d2 - l);
  b += -32.0 * sinDeg(f - 2.0 * l);
  b += -30.0 * sinDeg(f - d2 + lp);
  const double q = std::fabs(b) / kArcsecondsPerTurn;
  // The sign is kept apart from the reduction so that southern latitudes stay negative: b = -3600
  // gives -1 degree, not 359.
  const double sign = b > 0.0 ? 1.0 : (b < 0.0 ? -1.0 : 0.0);
  const double latitude = sign * (q - std::floor(q)) * kDegreesPerTurn;

  // the node: the mean node and five periodic terms, arcseconds
  const double n = (5392.0 * sinDeg(2.0 * f - d2) - 541.0 * sinDeg(lp) - 442.0 * sinDeg(d2)) +
                   meanNode + (423.0 * sinDeg(2.0 * f) - 291.0 * sinDeg(2.0 * l - 2.0 * f));
  const double node =
      n / kArcsecondsPerDegree - kDegreesPerTurn * std::floor(n / kArcsecondsPerTurn);
  return {longitude, latitude, node};
}

void computeMoon(double centuries, const text::SignTable& signs, BodySlots& bodies) {
  const MoonPosition moon = moonPosition(centuries);
  bodies.longitude[kMoon] = moon.longitude;
  bodies.longitude[kLunarNode] = moon.node;
  bodies.longitudeText[kMoon] = angleToText(moon.longitude, text::AngleMode::sign, signs).longText;
  // computeBodies skips this body, so the column has to be filled here.
  bodies.retroText[kMoon].assign(kNoRetroText);
  bodies.latitudeText[kMoon] = angleToText(moon.latitude, text::AngleMode::sign, signs).shortText;
  const text::AngleTexts nodeTexts = angleToText(moon.node, text::AngleMode::sign, signs);
  bodies.longitudeText[kLunarNode] = nodeTexts.longText;
  bodies.latitudeText[kLunarNode] = nodeTexts.shortText;
}

}  // namespace velorin::ephemeris
