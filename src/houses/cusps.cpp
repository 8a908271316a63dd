#include "houses/cusps.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "houses/house_constants.hpp"
#include "maths/angle_math.hpp"

namespace velorin::houses {

namespace {

using maths::arcCos;
using maths::arcSin;
using maths::degToRad;
using maths::isUnitArgument;
using maths::kPi;
using maths::radToDeg;
using maths::reduceModulo;

// Degrees into [0, 360); a value that rounding leaves at a whole turn is 0.
double reduceDegrees(double x) noexcept {
  const double reduced = reduceModulo(x, 360.0);
  return reduced < 360.0 ? reduced : 0.0;
}

// The text step: the final value of cusp i and its sign-mode text.
void setCusp(Cusps& cusps, int i, double value, const text::SignTable& signs) noexcept {
  const auto slot = static_cast<std::size_t>(i);
  cusps.cusp[slot] = value;
  cusps.cuspText[slot] = text::angleToText(value, text::AngleMode::sign, signs).longText;
}

// Slot 13 closes the circle for the house placement.
void closeCircle(Cusps& cusps) noexcept { cusps.cusp[kHouseCount + 1] = cusps.cusp[1]; }

bool allWithinOneTurn(const Cusps& cusps) noexcept {
  for (int i = 1; i <= kHouseCount; ++i) {
    const double c = cusps.cusp[static_cast<std::size_t>(i)];
    if (!std::isfinite(c) || c < 0.0 || c >= 360.0) return false;
  }
  return true;
}

// Beyond the polar circle Koch (and now and then Placidus) computes cusps that
// run backwards or overlap: the twelve forward arcs from each cusp to the next
// then cover the circle more than once.
bool goOnceAround(const Cusps& cusps) noexcept {
  double total = 0;
  for (int i = 1; i <= kHouseCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    total += reduceDegrees(cusps.cusp[slot + 1] - cusps.cusp[slot]);
  }
  return std::abs(total - 360.0) <= 1e-6;
}

// Where an intermediate Placidus cusp starts: right ascension in radians, the
// divisor of its semi-arc and whether it lies on the nocturnal arc.
struct PlacidusStart {
  double rightAscension = 0;
  double divisor = 0;
  bool below = false;
};

// The iteration of placidusPoint for several cusps side by side: every cusp
// takes exactly its own steps, and the cusps, which do not depend on each
// other, overlap in time instead of waiting for one another.
template <std::size_t N>
std::array<std::optional<double>, N> placidusPoints(const std::array<PlacidusStart, N>& starts,
                                                    double siderealTime, double obliquity,
                                                    double latitudeNorth) noexcept {
  // the same for every cusp and every step
  const double tanEps = std::tan(obliquity);
  const double tanPhi = std::tan(latitudeNorth);
  const double cosEps = std::cos(obliquity);
  std::array<double, N> s{};
  std::array<double, N> r{};
  std::array<bool, N> defined{};
  for (std::size_t p = 0; p < N; ++p) {
    s[p] = starts[p].below ? 1.0 : -1.0;
    r[p] = starts[p].rightAscension;
    defined[p] = true;
  }
  for (int iteration = 0; iteration < kPlacidusIterations; ++iteration) {
    for (std::size_t p = 0; p < N; ++p) {
      if (!defined[p]) continue;
      double cosB = s[p] * std::sin(r[p]) * tanEps * tanPhi;
      if (!isUnitArgument(cosB)) {
        defined[p] = false;
        continue;
      }
      // latitude exactly 0: either zero gives the quarter circle
      if (cosB == 0.0) cosB = 0.0;
      // semi-arc of the point with right ascension r, in [0, pi]: diurnal
      // above, nocturnal below. A negative cosine takes the arccosine's half
      // turn also at -1, where arcCos gives 0 rather than a negative value.
      double b = arcCos(cosB);
      if (b < 0.0 || cosB < 0.0) b += kPi;
      if (starts[p].below) {
        r[p] = siderealTime + (kPi - b / starts[p].divisor);
      } else {
        r[p] = siderealTime + b / starts[p].divisor;
      }
    }
  }
  std::array<std::optional<double>, N> points{};
  for (std::size_t p = 0; p < N; ++p) {
    if (!defined[p]) continue;
    // ecliptic longitude of the point with right ascension r
    double lambda = std::atan(std::tan(r[p]) / cosEps);
    if (lambda < 0.0) lambda += kPi;
    if (std::sin(r[p]) < 0.0) lambda += kPi;
    points[p] = radToDeg(lambda);
  }
  return points;
}

}  // namespace

Cusps equalCusps(double ascendant, const text::SignTable& signs) noexcept {
  Cusps cusps;
  const double base = reduceModulo(ascendant - 30.0, 360.0);
  for (int i = 1; i <= kHouseCount; ++i) {
    setCusp(cusps, i, reduceDegrees(30.0 * i + base), signs);
  }
  closeCircle(cusps);
  return cusps;
}

std::optional<Cusps> kochCusps(const Angles& angles, double obliquity, double latitudeNorth,
                               const text::SignTable& signs) noexcept {
  const double tanPhi = std::tan(latitudeNorth);
  const double sinEps = std::sin(obliquity);
  const double cosEps = std::cos(obliquity);
  // ascensional difference of the Midheaven degree
  const double sinD = std::sin(angles.siderealTime) * tanPhi * std::tan(obliquity);
  if (!isUnitArgument(sinD)) return std::nullopt;
  const double ascensionalDifference = radToDeg(arcSin(sinD));
  const double ramc = radToDeg(angles.siderealTime);

  Cusps cusps;
  for (int i = 1; i <= kHouseCount; ++i) {
    const double h = reduceModulo(30.0 * i + 60.0, 360.0);
    double k = 0;
    double s = 0;
    if (h < 180.0) {
      k = h / 90.0 - 1.0;
      s = 1.0;
    } else {
      k = h / 90.0 - 3.0;
      s = -1.0;
    }
    // oblique ascension of the cusp
    const double a = degToRad(reduceModulo(ramc + h + k * ascensionalDifference, 360.0));
    const double sinA = std::sin(a);
    double lambda = std::atan(sinA / (std::cos(a) * cosEps - s * tanPhi * sinEps));
    if (lambda < 0.0) lambda += kPi;
    if (sinA < 0.0) lambda += kPi;
    setCusp(cusps, i, reduceDegrees(radToDeg(lambda)), signs);
  }
  closeCircle(cusps);
  return cusps;
}

std::optional<double> placidusPoint(double startRightAscension, double divisor, bool below,
                                    double siderealTime, double obliquity,
                                    double latitudeNorth) noexcept {
  const std::array<PlacidusStart, 1> start = {{{startRightAscension, divisor, below}}};
  return placidusPoints(start, siderealTime, obliquity, latitudeNorth)[0];
}

std::optional<Cusps> placidusCusps(const Angles& angles, double obliquity, double latitudeNorth,
                                   const text::SignTable& signs) noexcept {
  const double st = angles.siderealTime;
  // cusps 11, 12, 2 and 3
  const std::array<PlacidusStart, 4> starts = {{
      {st + degToRad(30.0), 3.0, false},
      {st + degToRad(60.0), 1.5, false},
      {st + degToRad(120.0), 1.5, true},
      {st + degToRad(150.0), 3.0, true},
  }};
  const std::array<std::optional<double>, 4> points =
      placidusPoints(starts, st, obliquity, latitudeNorth);
  const std::optional<double>& house11 = points[0];
  const std::optional<double>& house12 = points[1];
  const std::optional<double>& house2 = points[2];
  const std::optional<double>& house3 = points[3];
  if (!house11 || !house12 || !house2 || !house3) return std::nullopt;

  // Cusps 5 and 6 hold the opposites of 11 and 12 until the loop turns them back.
  std::array<double, kHouseCount + 2> raw{};
  raw[4] = reduceModulo(angles.midheaven + 180.0, 360.0);
  raw[1] = reduceModulo(angles.ascendant, 360.0);
  raw[5] = reduceModulo(*house11 + 180.0, 360.0);
  raw[6] = reduceModulo(*house12 + 180.0, 360.0);
  raw[2] = *house2;
  raw[3] = *house3;

  Cusps cusps;
  for (int i = 1; i <= kHouseCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    double value = reduceDegrees(raw[slot]);
    if (i > 6) value = reduceDegrees(cusps.cusp[slot - 6] + 180.0);
    setCusp(cusps, i, value, signs);
  }
  closeCircle(cusps);
  return cusps;
}

double easternAscendant(double midheaven, double ascendant) noexcept {
  if (reduceModulo(ascendant - midheaven, 360.0) > 180.0) {
    return reduceDegrees(ascendant + 180.0);
  }
  return ascendant;
}

Cusps porphyryCusps(double midheaven, double ascendant, const text::SignTable& signs) noexcept {
  std::array<double, kHouseCount + 2> c{};
  // the quadrant from the Midheaven to the Ascendant, then the one below it
  const double q1 = reduceModulo(ascendant - midheaven, 360.0);
  double q2 = reduceModulo(midheaven + 180.0 - ascendant, 360.0);
  // an Ascendant opposite the Midheaven leaves no lower quadrant; rounding must
  // not turn it into a full turn
  if (q2 > 180.0) q2 = 0.0;
  c[10] = reduceDegrees(midheaven);
  c[11] = reduceDegrees(midheaven + q1 / 3.0);
  c[12] = reduceDegrees(midheaven + 2.0 * q1 / 3.0);
  c[1] = reduceDegrees(ascendant);
  c[2] = reduceDegrees(ascendant + q2 / 3.0);
  c[3] = reduceDegrees(ascendant + 2.0 * q2 / 3.0);
  for (std::size_t i = 4; i <= 6; ++i) c[i] = reduceDegrees(c[i + 6] + 180.0);
  for (std::size_t i = 7; i <= 9; ++i) c[i] = reduceDegrees(c[i - 6] + 180.0);

  Cusps cusps;
  for (int i = 1; i <= kHouseCount; ++i) setCusp(cusps, i, c[static_cast<std::size_t>(i)], signs);
  closeCircle(cusps);
  cusps.porphyryFallback = true;
  return cusps;
}

ComputedCusps computeCusps(HouseSystem system, const Angles& angles, double obliquity,
                           double latitudeNorth, const text::SignTable& signs) noexcept {
  std::optional<Cusps> quadrant;
  switch (system) {
    case HouseSystem::equal:
      return {equalCusps(angles.ascendant, signs), angles.ascendant};
    case HouseSystem::koch:
      quadrant = kochCusps(angles, obliquity, latitudeNorth, signs);
      break;
    case HouseSystem::placidus:
      quadrant = placidusCusps(angles, obliquity, latitudeNorth, signs);
      break;
  }
  if (quadrant && allWithinOneTurn(*quadrant) && goOnceAround(*quadrant)) {
    return {*quadrant, angles.ascendant};
  }
  const double ascendant = easternAscendant(angles.midheaven, angles.ascendant);
  return {porphyryCusps(angles.midheaven, ascendant, signs), ascendant};
}

}  // namespace velorin::houses
