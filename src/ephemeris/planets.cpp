#include "ephemeris/planets.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "ephemeris/ephemeris_constants.hpp"
#include "maths/angle_math.hpp"
#include "maths/polar.hpp"

namespace velorin::ephemeris {
namespace {

using maths::degToRad;
using maths::kPi;
using maths::Polar;
using maths::radToDeg;
using maths::Rectangular;
using maths::toPolar;
using maths::toRectangular;

// clang-format off
// Periodic corrections of the outer planets: terms in the y and x groups (the
// z group has one term fewer) and whether a z group is stored at all.
struct CorrectionLayout {
  int firstGroupTerms;
  bool hasZGroup;
};
static constexpr std::array<CorrectionLayout, 5> kCorrectionLayouts = {{
    {11, false},  // Jupiter
    { 5, true},   // Saturn
    { 4, true},   // Uranus
    { 4, true},   // Neptune
    { 4, true},   // Pluto
}};
// clang-format on
static_assert(std::all_of(kCorrectionLayouts.begin(), kCorrectionLayouts.end(),
                          [](const CorrectionLayout& layout) {
                            return 3 + 3 * layout.firstGroupTerms <= 3 + 3 * 11;
                          }),
              "a correction group holds at most 11 terms");

// The orientation of the current body's orbit, radians.
struct Orbit {
  double perihelion = 0;  // argument of perihelion
  double node = 0;        // longitude of the ascending node
  float inclination = 0;  // held in single precision
};

struct Vector3 {
  double x = 0;
  double y = 0;
  double z = 0;
};

// Values of an element block: M, e (3 each), a, perihelion, node, inclination
// (3 each).
constexpr std::size_t kElementBlockValues = 16;
// Values of the largest correction group: a polynomial and 11 terms of 3.
constexpr std::size_t kMaxGroupValues = 3 + 3 * 11;

// The polynomial c0 + c1 T + c2 T^2 of three stream values from `c` on,
// degrees to radians.
double element(const double* c, double t) noexcept {
  return degToRad((c[1] * t + c[0]) + c[2] * t * t);
}

// A vector of the orbital plane (x towards the perihelion) turned into
// heliocentric ecliptic coordinates. Without kWithZ the height above the
// ecliptic is left at 0 and its sine not taken: the planets' velocity needs
// only x and y.
template <bool kWithZ>
Vector3 orbitToEcliptic(double x, double y, const Orbit& orbit) noexcept {
  const Polar inPlane = toPolar(x, y, kEphemerisGuard);
  const Rectangular fromNode =
      toRectangular(inPlane.r, inPlane.theta + orbit.perihelion, kEphemerisGuard);
  const Polar across = toPolar(fromNode.y, 0.0, kEphemerisGuard);
  const double tiltedAngle = across.theta + static_cast<double>(orbit.inclination);
  Rectangular tilted{};
  if constexpr (kWithZ) {
    tilted = toRectangular(across.r, tiltedAngle, kEphemerisGuard);
  } else {
    tilted.x = maths::rectangularX(across.r, tiltedAngle, kEphemerisGuard);
  }
  const Polar inEcliptic = toPolar(fromNode.x, tilted.x, kEphemerisGuard);
  double theta = inEcliptic.theta + orbit.node;
  if (theta < 0.0) theta += 2.0 * kPi;
  const Rectangular out = toRectangular(inEcliptic.r, theta, kEphemerisGuard);
  return {out.x, out.y, tilted.y};
}

// One correction group: a polynomial plus `terms` cosine terms, distance units.
double readCorrectionGroup(RealStream& stream, double t, int terms) {
  std::array<double, kMaxGroupValues> values{};
  const std::span<double> group(values.data(), 3 + 3 * static_cast<std::size_t>(terms));
  stream.nextReals(group);
  const double p = element(group.data(), t);
  double s = 0.0;
  for (std::size_t at = 3; at < group.size(); at += 3) {
    const double amplitude = group[at];
    const double rate = group[at + 1];   // degrees per century
    const double phase = group[at + 2];  // degrees
    // the amplitude in radians, multiplied in after the cosine as the series is summed
    s += std::cos(degToRad(rate * t + phase)) * kPi * amplitude / 180.0;
  }
  return radToDeg(p + s);
}

// The x, y and z corrections of outer planet b; the stream stores y, x, z.
Vector3 readCorrections(RealStream& stream, double t, int body) {
  const CorrectionLayout& layout = kCorrectionLayouts[static_cast<std::size_t>(body - kJupiter)];
  Vector3 c;
  c.y = readCorrectionGroup(stream, t, layout.firstGroupTerms);
  c.x = readCorrectionGroup(stream, t, layout.firstGroupTerms);
  c.z = layout.hasZGroup ? readCorrectionGroup(stream, t, layout.firstGroupTerms - 1) : 0.0;
  return c;
}

void computeBody(int body, double t, RealStream& stream, const text::SignTable& signs,
                 EarthState& earth, BodySlots& bodies) {
  const auto slot = static_cast<std::size_t>(body);

  std::array<double, kElementBlockValues> block{};
  stream.nextReals(block);

  // mean anomaly, eccentricity and Kepler's equation
  const double meanAnomaly = maths::reduceModulo(element(&block[0], t), 2.0 * kPi);
  const double e = maths::radToDeg(element(&block[3], t));
  double eccentricAnomaly = meanAnomaly;
  for (int n = 0; n < kKeplerIterations; ++n) {
    eccentricAnomaly = e * std::sin(eccentricAnomaly) + meanAnomaly;
  }
  const double a = block[6];  // semi-major axis
  // the ratio of the minor to the major axis, for velocity and position alike
  const double minorAxisRatio = std::pow(1.0 - e * e, 0.5);

  // velocity in the orbital plane, distance units per day
  const double anomalyRate =
      kMeanMotionPerDay / ((1.0 - e * std::cos(eccentricAnomaly)) * std::pow(a, 1.5));
  const double vx = -(a * anomalyRate) * std::sin(eccentricAnomaly);
  const double vy = minorAxisRatio * std::cos(eccentricAnomaly) * a * anomalyRate;

  Orbit orbit;
  orbit.perihelion = element(&block[7], t);
  orbit.node = element(&block[10], t);
  orbit.inclination = static_cast<float>(element(&block[13], t));

  // the Sun's velocity is the Earth's, kept whole; a planet's z nothing reads
  const Vector3 velocity =
      body == kSun ? orbitToEcliptic<true>(vx, vy, orbit) : orbitToEcliptic<false>(vx, vy, orbit);
  double gx = 0.0;
  double gy = 0.0;
  if (body == kSun) {
    earth.sunVelocity = {-velocity.x, -velocity.y, -velocity.z};
  } else {
    gx = velocity.x + earth.sunVelocity[0];
    gy = velocity.y + earth.sunVelocity[1];
  }

  // heliocentric position
  const double x = (std::cos(eccentricAnomaly) - e) * a;
  const double y = std::sin(eccentricAnomaly) * minorAxisRatio * a;
  Vector3 p = orbitToEcliptic<true>(x, y, orbit);
  if (body >= kJupiter) {
    const Vector3 c = readCorrections(stream, t, body);
    p.x += c.x;
    p.y += c.y;
    p.z += c.z;
  }

  // motion in longitude, radians per day
  double dailyMotion = 0.0;
  if (body == kSun) {
    earth.position = {p.x, p.y, p.z};
    dailyMotion = (p.x * velocity.y - p.y * velocity.x) / (p.x * p.x + p.y * p.y);
  } else {
    p.x -= earth.position[0];
    p.y -= earth.position[1];
    p.z -= earth.position[2];
    dailyMotion = (p.x * gy - p.y * gx) / (p.x * p.x + p.y * p.y);
  }
  // the shift of the body during the light time, degrees
  const double motionCorrection =
      radToDeg(std::pow(p.x * p.x + p.y * p.y + p.z * p.z, 0.5) * kLightDaysPerUnit * dailyMotion);
  bodies.retroText[slot].assign(dailyMotion < 0.0 ? "retro" : "     ");

  const Polar inEcliptic = toPolar(p.x, p.y, kEphemerisGuard);
  double longitude = radToDeg(inEcliptic.theta) + motionCorrection;
  if (body == kSun) {
    // the Sun stands opposite the Earth's heliocentric direction
    longitude = longitude + 180.0 - 360.0 * std::floor((longitude + 180.0) / 360.0);
  }
  longitude = longitude - 360.0 * std::floor(longitude / 360.0);

  double latitudeAngle = maths::polarAngle(inEcliptic.r, p.z, kEphemerisGuard);
  if (latitudeAngle > kSouthernLatitudeFrom) latitudeAngle -= 2.0 * kPi;
  const double latitude = radToDeg(latitudeAngle);

  bodies.longitude[slot] = longitude;
  bodies.latitude[slot] = latitude;
  bodies.longitudeText[slot] = angleToText(longitude, text::AngleMode::sign, signs).longText;
  bodies.latitudeText[slot] = angleToText(latitude, text::AngleMode::sign, signs).shortText;
}

}  // namespace

void computeBodies(int firstBody, int lastBody, double centuries, RealStream& stream,
                   const text::SignTable& signs, EarthState& earth, BodySlots& bodies) {
  for (int body = std::max(firstBody, static_cast<int>(kSun));
       body <= std::min(lastBody, static_cast<int>(kPluto)); ++body) {
    // the Moon, the node, the Ascendant and the Pars have no element blocks
    if (body > kSun && body < kMercury) continue;
    computeBody(body, centuries, stream, signs, earth, bodies);
  }
}

}  // namespace velorin::ephemeris
