/*
 * Derives the Moon's elongation from the Sun and the Pars from longitudes already computed; the
 * Pars reads its three inputs from the shared slots, so those must be filled first.
 */
#include "ephemeris/derived_points.hpp"

#include <cmath>

#include "ephemeris/ephemeris_constants.hpp"

namespace velorin::ephemeris {

LunarPhase computeLunarPhase(double sunLongitude, double moonLongitude) noexcept {
  double d = moonLongitude - sunLongitude;
  if (d < 0.0) d += 360.0;
  // whole degrees and the fraction of a degree as minutes after the point
  const double fraction = d - std::floor(d);
  // 123.75 degrees becomes 123 + 0.6 * 0.75 = 123.45, read as 123 degrees 45 minutes.
  d = std::floor(d) + kPhaseMinutesFactor * fraction;
  LunarPhase phase;
  phase.value = static_cast<float>(std::floor(100.0 * d + 0.5) / 100.0);
  const text::NumberText number = text::numberToText(phase.value);
  phase.text.assign(number.view().substr(1));
  return phase;
}

void computePars(const text::SignTable& signs, BodySlots& bodies) noexcept {
  double p = (bodies.longitude[kMoon] - bodies.longitude[kSun]) + bodies.longitude[kAscendant];
  if (p < 0.0) p += 360.0;
  // A tiny negative sum can round to exactly 360 above, so this test must come second.
  if (p >= 360.0) p -= 360.0;
  bodies.longitude[kPars] = p;
  const text::AngleTexts texts = angleToText(p, text::AngleMode::sign, signs);
  bodies.longitudeText[kPars] = texts.longText;
  bodies.latitudeText[kPars] = texts.shortText;
}

}  // namespace velorin::ephemeris
