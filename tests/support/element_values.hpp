#pragma once

#include <array>
#include <cstddef>
#include <limits>

#include "ephemeris/body_slots.hpp"
#include "ephemeris/moon.hpp"
#include "ephemeris/planets.hpp"
#include "text/text.hpp"

// The numeric reference data as plain literals, for tests of the ephemeris
// that do not go through the program's data stream.
namespace velorin::support {

inline constexpr std::size_t kSunValueCount = 16;
inline constexpr std::size_t kPlanetValueCount = 377;

// clang-format off
// The 393 numeric items in stream order. Element blocks: mean anomaly,
// eccentricity, semi-major axis, argument of perihelion, node, inclination
// (polynomials c0, c1, c2 in degrees and degrees per century; a in distance
// units). Each outer planet's correction groups y, x, z follow its block.
inline constexpr std::array<double, kSunValueCount + kPlanetValueCount> kElementValues = {
    // Sun: M, e, a, perihelion, node, inclination
    358.4758, 35999.0498, -0.0002,  0.01675, -0.00004, 0.0,  1.0,
    101.2208, 1.7192, 0.00045,  0.0, 0.0, 0.0,  0.0, 0.0, 0.0,
    // Mercury: M, e, a, perihelion, node, inclination
    102.2794, 149472.515, 0.0,  0.205614, 0.00002, 0.0,  0.3871,
    28.7538, 0.3703, 0.0001,  47.1459, 1.1852, 0.0002,  7.009, 0.00186, 0.0,
    // Venus: M, e, a, perihelion, node, inclination
    212.6032, 58517.8039, 0.0013,  0.00682, -0.00005, 0.0,  0.7233,
    54.3842, 0.5082, -0.0014,  75.7796, 0.8999, 0.0004,  3.3936, 0.001, 0.0,
    // Mars: M, e, a, perihelion, node, inclination
    319.5294, 19139.8585, 0.0002,  0.09331, 0.00009, 0.0,  1.5237,
    285.4318, 1.0698, 0.0001,  48.7864, 0.77099, 0.0,  1.8503, -0.0007, 0.0,
    // Jupiter: M, e, a, perihelion, node, inclination
    225.4928, 3033.6879, 0.0,  0.04838, -0.00002, 0.0,  5.2029,
    273.393, 1.3383, 0.0,  99.4198, 1.0583, 0.0,  1.3097, -0.0052, 0.0,
    // Jupiter y correction: polynomial, then amplitude, rate, phase
    -0.001, -0.0005, 0.0045,
    0.0051, 581.7, -9.7, -0.0005, 2510.7, -12.5, -0.0026, 1313.7, -61.4, 0.0013, 2370.79, -24.6,
    -0.0013, 3599.3, 37.7, -0.001, 2574.7, 31.4, -0.00096, 6708.2, -114.5, -0.0006, 5499.4, -74.97,
    -0.0013, 1419.0, 54.2, 0.0006, 6339.3, -109.0, 0.0007, 4824.5, -50.9,
    // Jupiter x correction: polynomial, then amplitude, rate, phase
    0.002, -0.0134, 0.0127,
    -0.0023, 676.2, 0.9, 0.00045, 2361.4, 174.9, 0.0015, 1427.5, -188.8, 0.0006, 2110.1, 153.6,
    0.0014, 3606.8, -57.7, -0.0017, 2540.2, 121.7, -0.00099, 6704.8, -22.3, -0.0006, 5480.2, 24.5,
    0.00096, 1651.3, -118.3, 0.0006, 6310.8, -4.8, 0.0007, 4826.6, 36.2,
    // Saturn: M, e, a, perihelion, node, inclination
    174.2153, 1223.50796, 0.0,  0.05423, -0.0002, 0.0,  9.5525,
    338.9117, -0.3167, 0.0,  112.8261, 0.8259, 0.0,  2.4908, -0.0047, 0.0,
    // Saturn y correction: polynomial, then amplitude, rate, phase
    -0.0009, 0.0037, 0.0,
    0.0134, 1238.9, -16.4, -0.00426, 3040.9, -25.2, 0.0064, 1835.3, 36.1, -0.0153, 610.8, -44.2,
    -0.0015, 2480.5, -69.4,
    // Saturn x correction: polynomial, then amplitude, rate, phase
    -0.0014, 0.0026, 0.0,
    0.0111, 1242.2, 78.3, -0.0045, 3034.96, 62.8, -0.0066, 1829.2, -51.5, -0.0078, 640.6, 24.2,
    -0.0016, 2363.4, -141.4,
    // Saturn z correction: polynomial, then amplitude, rate, phase
    0.0006, -0.0002, 0.0,
    -0.0005, 1251.1, 43.7, 0.0005, 622.8, 13.7, 0.0003, 1824.7, -71.1, 0.0001, 2997.1, 78.2,
    // Uranus: M, e, a, perihelion, node, inclination
    74.1757, 427.2742, 0.0,  0.04682, 0.00042, 0.0,  19.2215,
    95.6863, 2.0508, 0.0,  73.5222, 0.5242, 0.0,  0.7726, 0.0001, 0.0,
    // Uranus y correction: polynomial, then amplitude, rate, phase
    -0.0021, -0.0159, 0.0,
    0.0299, 422.3, -17.7, -0.0049, 3035.1, -31.3, -0.0038, 945.3, 60.1, -0.0023, 1227.0, -4.99,
    // Uranus x correction: polynomial, then amplitude, rate, phase
    0.0134, -0.02186, 0.0,
    0.0317, 404.3, 81.9, -0.00495, 3037.9, 57.3, 0.004, 993.5, -54.4, -0.0018, 1249.4, 79.2,
    // Uranus z correction: polynomial, then amplitude, rate, phase
    -0.0003, 0.0005, 0.0,
    0.0005, 352.5, -54.99, 0.0001, 3027.5, 54.2, -0.0001, 1150.3, -88.0,
    // Neptune: M, e, a, perihelion, node, inclination
    30.13294, 240.45516, 0.0,  0.00913, -0.00127, 0.0,  30.11375,
    284.1683, -21.6329, 0.0,  130.68415, 1.1005, 0.0,  1.7794, -0.0098, 0.0,
    // Neptune y correction: polynomial, then amplitude, rate, phase
    0.1832, -0.6718, 0.2726,
    -0.1923, 175.7, 31.8, 0.0122, 542.1, 189.6, 0.0027, 1219.4, 178.1, -0.00496, 3035.6, -31.3,
    // Neptune x correction: polynomial, then amplitude, rate, phase
    -0.1122, 0.166, -0.0544,
    -0.00496, 3035.3, 58.7, 0.0961, 177.1, -68.8, -0.0073, 630.9, 51.0, -0.0025, 1236.6, 78.0,
    // Neptune z correction: polynomial, then amplitude, rate, phase
    0.00196, -0.0119, 0.0111,
    0.0001, 3049.3, 44.2, -0.0002, 893.9, 48.5, 0.00007, 1416.5, -25.2,
    // Pluto: M, e, a, perihelion, node, inclination
    229.781, 145.1781, 0.0,  0.24797, 0.002898, 0.0,  39.539,
    113.5366, 0.2086, 0.0,  108.944, 1.3739, 0.0,  17.1514, -0.0161, 0.0,
    // Pluto y correction: polynomial, then amplitude, rate, phase
    -0.0426, 0.073, -0.029,
    0.0371, 372.0, -331.3, -0.0049, 3049.6, -39.2, -0.0108, 566.2, 318.3, 0.0003, 1746.5, -238.3,
    // Pluto x correction: polynomial, then amplitude, rate, phase
    -0.0603, 0.5002, -0.6126,
    0.049, 273.97, 89.97, -0.0049, 3030.6, 61.3, 0.0027, 1075.3, -28.1, -0.0007, 1402.3, 20.3,
    // Pluto z correction: polynomial, then amplitude, rate, phase
    0.0145, -0.0928, 0.1195,
    0.0117, 302.6, -77.3, 0.00198, 528.1, 48.6, -0.0002, 1000.4, -46.1,
};
// clang-format on

// A stream over kElementValues that counts every value it is asked for; a
// read past the end is counted too and gives NaN, so it cannot go unseen.
class CountingStream final : public ephemeris::RealStream {
 public:
  double nextReal() override {
    const std::size_t at = reads_++;
    return at < kElementValues.size() ? kElementValues[at]
                                      : std::numeric_limits<double>::quiet_NaN();
  }
  [[nodiscard]] std::size_t reads() const noexcept { return reads_; }
  void rewind() noexcept { reads_ = 0; }

 private:
  std::size_t reads_ = 0;
};

// The bodies of one cycle at `centuries` (Julian centuries), in the cycle's
// order: the Sun, the Moon and its node, Mercury to Pluto, the elements read
// from `stream`.
inline ephemeris::BodySlots bodiesAt(double centuries, const text::SignTable& signs,
                                     ephemeris::RealStream& stream) {
  ephemeris::BodySlots bodies;
  ephemeris::EarthState earth;
  ephemeris::computeBodies(ephemeris::kSun, ephemeris::kSun, centuries, stream, signs, earth,
                           bodies);
  ephemeris::computeMoon(centuries, signs, bodies);
  ephemeris::computeBodies(ephemeris::kMercury, ephemeris::kPluto, centuries, stream, signs, earth,
                           bodies);
  return bodies;
}

}  // namespace velorin::support
