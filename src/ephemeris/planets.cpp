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
  double x;
  double y;
  double z;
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

// At most the Sun and the eight planets Mercury to Pluto in one call.
constexpr std::size_t kMaxBodies = 9;

// A vector of the orbital plane (x towards the perihelion) on its way into
// heliocentric ecliptic coordinates. Without withZ the height above the
// ecliptic is left at 0 and its sine not taken: the planets' velocity needs
// only x and y.
struct PlaneVector {
  double x;
  double y;
  const Orbit* orbit;
  bool withZ;
};

// The vectors turned into the ecliptic one step for all of them at a time:
// each takes exactly the steps it would take alone, and the processor
// overlaps the vectors' chains of calls instead of waiting for each in turn.
template <std::size_t N>
void orbitsToEcliptic(const std::array<PlaneVector, N>& in, std::size_t count,
                      std::array<Vector3, N>& out) noexcept {
  // the first `count` of each are set before they are read
  std::array<Polar, N> polar;
  std::array<Rectangular, N> fromNode;
  std::array<Rectangular, N> tilted;
  for (std::size_t i = 0; i < count; ++i) polar[i] = toPolar(in[i].x, in[i].y, kEphemerisGuard);
  for (std::size_t i = 0; i < count; ++i) {
    fromNode[i] =
        toRectangular(polar[i].r, polar[i].theta + in[i].orbit->perihelion, kEphemerisGuard);
  }
  // across the line of nodes
  for (std::size_t i = 0; i < count; ++i) polar[i] = toPolar(fromNode[i].y, 0.0, kEphemerisGuard);
  for (std::size_t i = 0; i < count; ++i) {
    const double tiltedAngle = polar[i].theta + static_cast<double>(in[i].orbit->inclination);
    if (in[i].withZ) {
      tilted[i] = toRectangular(polar[i].r, tiltedAngle, kEphemerisGuard);
    } else {
      tilted[i] = {maths::rectangularX(polar[i].r, tiltedAngle, kEphemerisGuard), 0.0};
    }
  }
  // in the ecliptic
  for (std::size_t i = 0; i < count; ++i) {
    polar[i] = toPolar(fromNode[i].x, tilted[i].x, kEphemerisGuard);
  }
  for (std::size_t i = 0; i < count; ++i) {
    double theta = polar[i].theta + in[i].orbit->node;
    if (theta < 0.0) theta += 2.0 * kPi;
    const Rectangular turned = toRectangular(polar[i].r, theta, kEphemerisGuard);
    out[i] = {turned.x, turned.y, tilted[i].y};
  }
}

// One correction group: a polynomial plus `terms` cosine terms, distance units.
double readCorrectionGroup(RealStream& stream, double t, int terms) {
  std::array<double, kMaxGroupValues> buffer;  // filled only by a stream without storage
  const std::span<const double> group =
      stream.takeReals({buffer.data(), 3 + 3 * static_cast<std::size_t>(terms)});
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
  Vector3 c{};
  c.y = readCorrectionGroup(stream, t, layout.firstGroupTerms);
  c.x = readCorrectionGroup(stream, t, layout.firstGroupTerms);
  c.z = layout.hasZGroup ? readCorrectionGroup(stream, t, layout.firstGroupTerms - 1) : 0.0;
  return c;
}

// A body between the steps: its elements and what the steps made of them.
// Each field is set by the step that makes it before a later one reads it.
struct BodyInWork {
  int body;
  double meanAnomaly;
  double e;  // eccentricity
  double a;  // semi-major axis
  double minorAxisRatio;
  Orbit orbit;
  double eccentricAnomaly;
  Vector3 corrections;  // zero before Jupiter
  Vector3 geocentric;
  double motionCorrection;  // degrees
  Polar inEcliptic;
};

// The body's element block and corrections, in the stream's order, and what
// follows from them alone.
void readElements(int body, double t, RealStream& stream, BodyInWork& w) {
  w.body = body;
  std::array<double, kElementBlockValues> buffer;  // filled only by a stream without storage
  const std::span<const double> block = stream.takeReals(buffer);
  w.meanAnomaly = maths::reduceModulo(element(&block[0], t), 2.0 * kPi);
  w.e = maths::radToDeg(element(&block[3], t));
  w.a = block[6];
  // the ratio of the minor to the major axis, for velocity and position alike
  w.minorAxisRatio = std::pow(1.0 - w.e * w.e, 0.5);
  w.orbit.perihelion = element(&block[7], t);
  w.orbit.node = element(&block[10], t);
  w.orbit.inclination = static_cast<float>(element(&block[13], t));
  w.corrections = body >= kJupiter ? readCorrections(stream, t, body) : Vector3{};
}

// Kepler's equation for every body, one iteration for all of them at a time.
void solveKepler(std::span<BodyInWork> bodies) noexcept {
  for (BodyInWork& w : bodies) w.eccentricAnomaly = w.meanAnomaly;
  for (int n = 0; n < kKeplerIterations; ++n) {
    for (BodyInWork& w : bodies) {
      w.eccentricAnomaly = w.e * std::sin(w.eccentricAnomaly) + w.meanAnomaly;
    }
  }
}

}  // namespace

void computeBodies(int firstBody, int lastBody, double centuries, RealStream& stream,
                   const text::SignTable& signs, EarthState& earth, BodySlots& bodies) {
  // The bodies side by side, each step for all of them before the next.
  std::array<BodyInWork, kMaxBodies> work;
  std::size_t count = 0;
  for (int body = std::max(firstBody, static_cast<int>(kSun));
       body <= std::min(lastBody, static_cast<int>(kPluto)); ++body) {
    // the Moon, the node, the Ascendant and the Pars have no element blocks
    if (body > kSun && body < kMercury) continue;
    readElements(body, centuries, stream, work[count++]);
  }
  const std::span<BodyInWork> inWork(work.data(), count);
  solveKepler(inWork);

  // velocity (distance units per day) and position in the orbital plane
  std::array<PlaneVector, 2 * kMaxBodies> inPlane;
  for (std::size_t k = 0; k < count; ++k) {
    const BodyInWork& w = work[k];
    const double sinE = std::sin(w.eccentricAnomaly);
    const double cosE = std::cos(w.eccentricAnomaly);
    const double anomalyRate = kMeanMotionPerDay / ((1.0 - w.e * cosE) * std::pow(w.a, 1.5));
    const double vx = -(w.a * anomalyRate) * sinE;
    const double vy = w.minorAxisRatio * cosE * w.a * anomalyRate;
    // the Sun's velocity is the Earth's, kept whole; a planet's z nothing reads
    inPlane[2 * k] = {vx, vy, &w.orbit, w.body == kSun};
    inPlane[2 * k + 1] = {(cosE - w.e) * w.a, sinE * w.minorAxisRatio * w.a, &w.orbit, true};
  }
  std::array<Vector3, 2 * kMaxBodies> heliocentric;
  orbitsToEcliptic(inPlane, 2 * count, heliocentric);

  // geocentric position and motion in longitude: the Sun, always first, gives
  // the planets the Earth's state
  for (std::size_t k = 0; k < count; ++k) {
    BodyInWork& w = work[k];
    const Vector3& velocity = heliocentric[2 * k];
    Vector3 p = heliocentric[2 * k + 1];
    if (w.body >= kJupiter) {
      p.x += w.corrections.x;
      p.y += w.corrections.y;
      p.z += w.corrections.z;
    }
    // radians per day
    double dailyMotion = 0.0;
    if (w.body == kSun) {
      earth.sunVelocity = {-velocity.x, -velocity.y, -velocity.z};
      earth.position = {p.x, p.y, p.z};
      dailyMotion = (p.x * velocity.y - p.y * velocity.x) / (p.x * p.x + p.y * p.y);
    } else {
      const double gx = velocity.x + earth.sunVelocity[0];
      const double gy = velocity.y + earth.sunVelocity[1];
      p.x -= earth.position[0];
      p.y -= earth.position[1];
      p.z -= earth.position[2];
      dailyMotion = (p.x * gy - p.y * gx) / (p.x * p.x + p.y * p.y);
    }
    // the shift of the body during the light time
    w.motionCorrection = radToDeg(std::pow(p.x * p.x + p.y * p.y + p.z * p.z, 0.5) *
                                  kLightDaysPerUnit * dailyMotion);
    bodies.retroText[static_cast<std::size_t>(w.body)].assign(dailyMotion < 0.0 ? "retro"
                                                                                : kNoRetroText);
    w.geocentric = p;
    w.inEcliptic = toPolar(p.x, p.y, kEphemerisGuard);
  }

  for (const BodyInWork& w : inWork) {
    const auto slot = static_cast<std::size_t>(w.body);
    double longitude = radToDeg(w.inEcliptic.theta) + w.motionCorrection;
    if (w.body == kSun) {
      // the Sun stands opposite the Earth's heliocentric direction
      longitude = longitude + 180.0 - 360.0 * std::floor((longitude + 180.0) / 360.0);
    }
    longitude = longitude - 360.0 * std::floor(longitude / 360.0);

    double latitudeAngle = maths::polarAngle(w.inEcliptic.r, w.geocentric.z, kEphemerisGuard);
    if (latitudeAngle > kSouthernLatitudeFrom) latitudeAngle -= 2.0 * kPi;
    const double latitude = radToDeg(latitudeAngle);

    bodies.longitude[slot] = longitude;
    bodies.latitude[slot] = latitude;
    bodies.longitudeText[slot] = angleToText(longitude, text::AngleMode::sign, signs).longText;
    bodies.latitudeText[slot] = angleToText(latitude, text::AngleMode::sign, signs).shortText;
  }
}

}  // namespace velorin::ephemeris
