#include "control/reference_data.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "analysis/aspects.hpp"
#include "text/number_text.hpp"

namespace velorin::control {
namespace {

// clang-format off
// The text items: sign names in zodiac order from 0 degrees, body names by
// body index, aspect rows (name in 12, orb in whole degrees, angle in 3 digits).
static constexpr std::array<std::string_view, kTextItemCount> kTextItems = {
    "Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo",
    "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aquarius", "Pisces",
    "Sun", "Moon", "Lunar node", "Ascendant", "Pars", "Mercury", "Venus",
    "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto",
    "conjunction 6000",
    "opposition  6180",
    "trine       5120",
    "square      5090",
    "sextile     4060",
    "semisquare  2045",
    "sesquiquadr 2135",
    "quincunx    3150",
    "semisextile 1030",
    "quintile    2072",
};

// The number items as decimal texts. Element blocks: mean anomaly,
// eccentricity, semi-major axis, argument of perihelion, node, inclination
// (polynomials c0, c1, c2 in degrees and degrees per century; a in distance
// units). Each outer planet's correction groups y, x, z follow its block: a
// polynomial in distance units, then terms of amplitude, rate in degrees per
// century and phase in degrees.
// Each number is written once: the compiler reads the literal into the real
// nearest to it, as the program's own reading of the text does, so the reals
// exist before the program starts and nothing converts them at start-up.
struct DecimalItem {
  std::string_view text;
  double real;
};
#define D(number) DecimalItem{#number, number}
static constexpr std::array<DecimalItem, kRealItemCount> kDecimalItems = {
    // Sun: M, e, a, perihelion, node, inclination
    D(358.4758), D(35999.0498), D(-.0002),  D(.01675), D(-.4E-4), D(0),  D(1),
    D(101.2208), D(1.7192), D(.00045),  D(0), D(0), D(0),  D(0), D(0), D(0),
    // Mercury: M, e, a, perihelion, node, inclination
    D(102.2794), D(149472.515), D(0),  D(.205614), D(.00002), D(0),  D(.3871),
    D(28.7538), D(.3703), D(.0001),  D(47.1459), D(1.1852), D(.0002),  D(7.009), D(.00186), D(0),
    // Venus: M, e, a, perihelion, node, inclination
    D(212.6032), D(58517.8039), D(.0013),  D(.00682), D(-.00005), D(0),  D(.7233),
    D(54.3842), D(.5082), D(-.0014),  D(75.7796), D(.8999), D(.0004),  D(3.3936), D(.001), D(0),
    // Mars: M, e, a, perihelion, node, inclination
    D(319.5294), D(19139.8585), D(.0002),  D(.09331), D(.00009), D(0),  D(1.5237),
    D(285.4318), D(1.0698), D(.0001),  D(48.7864), D(.77099), D(0),  D(1.8503), D(-.0007), D(0),
    // Jupiter: M, e, a, perihelion, node, inclination
    D(225.4928), D(3033.6879), D(0),  D(.04838), D(-.00002), D(0),  D(5.2029),
    D(273.393), D(1.3383), D(0),  D(99.4198), D(1.0583), D(0),  D(1.3097), D(-.0052), D(0),
    // Jupiter y correction: polynomial, then amplitude, rate, phase
    D(-.001), D(-.0005), D(.0045),
    D(.0051), D(581.7), D(-9.7), D(-.0005), D(2510.7), D(-12.5), D(-.0026), D(1313.7), D(-61.4),
    D(.0013), D(2370.79), D(-24.6), D(-.0013), D(3599.3), D(37.7), D(-.001), D(2574.7), D(31.4),
    D(-.00096), D(6708.2), D(-114.5), D(-.0006), D(5499.4), D(-74.97), D(-.0013), D(1419), D(54.2),
    D(.0006), D(6339.3), D(-109), D(.0007), D(4824.5), D(-50.9),
    // Jupiter x correction: polynomial, then amplitude, rate, phase
    D(.002), D(-.0134), D(.0127),
    D(-.0023), D(676.2), D(.9), D(.00045), D(2361.4), D(174.9), D(.0015), D(1427.5), D(-188.8),
    D(.0006), D(2110.1), D(153.6), D(.0014), D(3606.8), D(-57.7), D(-.0017), D(2540.2), D(121.7),
    D(-.00099), D(6704.8), D(-22.3), D(-.0006), D(5480.2), D(24.5), D(.00096), D(1651.3), D(-118.3),
    D(.0006), D(6310.8), D(-4.8), D(.0007), D(4826.6), D(36.2),
    // Saturn: M, e, a, perihelion, node, inclination
    D(174.2153), D(1223.50796), D(0),  D(.05423), D(-.0002), D(0),  D(9.5525),
    D(338.9117), D(-.3167), D(0),  D(112.8261), D(.8259), D(0),  D(2.4908), D(-.0047), D(0),
    // Saturn y correction: polynomial, then amplitude, rate, phase
    D(-.0009), D(.0037), D(0),
    D(.0134), D(1238.9), D(-16.4), D(-.00426), D(3040.9), D(-25.2), D(.0064), D(1835.3), D(36.1),
    D(-.0153), D(610.8), D(-44.2), D(-.0015), D(2480.5), D(-69.4),
    // Saturn x correction: polynomial, then amplitude, rate, phase
    D(-.0014), D(.0026), D(0),
    D(.0111), D(1242.2), D(78.3), D(-.0045), D(3034.96), D(62.8), D(-.0066), D(1829.2), D(-51.5),
    D(-.0078), D(640.6), D(24.2), D(-.0016), D(2363.4), D(-141.4),
    // Saturn z correction: polynomial, then amplitude, rate, phase
    D(.0006), D(-.0002), D(0),
    D(-.0005), D(1251.1), D(43.7), D(.0005), D(622.8), D(13.7), D(.0003), D(1824.7), D(-71.1),
    D(.0001), D(2997.1), D(78.2),
    // Uranus: M, e, a, perihelion, node, inclination
    D(74.1757), D(427.2742), D(0),  D(.04682), D(.00042), D(0),  D(19.2215),
    D(95.6863), D(2.0508), D(0),  D(73.5222), D(.5242), D(0),  D(.7726), D(.0001), D(0),
    // Uranus y correction: polynomial, then amplitude, rate, phase
    D(-.0021), D(-.0159), D(0),
    D(.0299), D(422.3), D(-17.7), D(-.0049), D(3035.1), D(-31.3), D(-.0038), D(945.3), D(60.1),
    D(-.0023), D(1227), D(-4.99),
    // Uranus x correction: polynomial, then amplitude, rate, phase
    D(.0134), D(-.02186), D(0),
    D(.0317), D(404.3), D(81.9), D(-.00495), D(3037.9), D(57.3), D(.004), D(993.5), D(-54.4),
    D(-.0018), D(1249.4), D(79.2),
    // Uranus z correction: polynomial, then amplitude, rate, phase
    D(-.0003), D(.0005), D(0),
    D(.0005), D(352.5), D(-54.99), D(.0001), D(3027.5), D(54.2), D(-.0001), D(1150.3), D(-88),
    // Neptune: M, e, a, perihelion, node, inclination
    D(30.13294), D(240.45516), D(0),  D(.00913), D(-.00127), D(0),  D(30.11375),
    D(284.1683), D(-21.6329), D(0),  D(130.68415), D(1.1005), D(0),  D(1.7794), D(-.0098), D(0),
    // Neptune y correction: polynomial, then amplitude, rate, phase
    D(.1832), D(-.6718), D(.2726),
    D(-.1923), D(175.7), D(31.8), D(.0122), D(542.1), D(189.6), D(.0027), D(1219.4), D(178.1),
    D(-.00496), D(3035.6), D(-31.3),
    // Neptune x correction: polynomial, then amplitude, rate, phase
    D(-.1122), D(.166), D(-.0544),
    D(-.00496), D(3035.3), D(58.7), D(.0961), D(177.1), D(-68.8), D(-.0073), D(630.9), D(51),
    D(-.0025), D(1236.6), D(78),
    // Neptune z correction: polynomial, then amplitude, rate, phase
    D(.00196), D(-.0119), D(.0111),
    D(.0001), D(3049.3), D(44.2), D(-.0002), D(893.9), D(48.5), D(.00007), D(1416.5), D(-25.2),
    // Pluto: M, e, a, perihelion, node, inclination
    D(229.781), D(145.1781), D(0),  D(.24797), D(.002898), D(0),  D(39.539),
    D(113.5366), D(.2086), D(0),  D(108.944), D(1.3739), D(0),  D(17.1514), D(-.0161), D(0),
    // Pluto y correction: polynomial, then amplitude, rate, phase
    D(-.0426), D(.073), D(-.029),
    D(.0371), D(372), D(-331.3), D(-.0049), D(3049.6), D(-39.2), D(-.0108), D(566.2), D(318.3),
    D(.0003), D(1746.5), D(-238.3),
    // Pluto x correction: polynomial, then amplitude, rate, phase
    D(-.0603), D(.5002), D(-.6126),
    D(.049), D(273.97), D(89.97), D(-.0049), D(3030.6), D(61.3), D(.0027), D(1075.3), D(-28.1),
    D(-.0007), D(1402.3), D(20.3),
    // Pluto z correction: polynomial, then amplitude, rate, phase
    D(.0145), D(-.0928), D(.1195),
    D(.0117), D(302.6), D(-77.3), D(.00198), D(528.1), D(48.6), D(-.0002), D(1000.4), D(-46.1),
};
#undef D
// clang-format on

// True when no separation lies strictly within the orbs of two searched rows:
// then a pair of points has at most one aspect, one line of the listing.
constexpr bool searchedOrbWindowsAreDisjoint() {
  constexpr std::size_t first = kSignCount + kBodyCount;
  constexpr auto searched = static_cast<std::size_t>(analysis::kSearchedAspectRows);
  for (std::size_t a = 0; a < searched; ++a) {
    for (std::size_t b = a + 1; b < searched; ++b) {
      const analysis::AspectRow rowA = analysis::parseAspectRow(kTextItems[first + a]);
      const analysis::AspectRow rowB = analysis::parseAspectRow(kTextItems[first + b]);
      const double apart = rowA.angle - rowB.angle;
      const double reach = rowA.orb + rowB.orb;
      if ((apart < 0 ? -apart : apart) < reach) return false;
    }
  }
  return true;
}
static_assert(searchedOrbWindowsAreDisjoint(),
              "a pair could match two aspect rows: the listing holds one line per pair");

// The number items as reals side by side, so that a read of many is one copy.
constexpr std::array<double, kRealItemCount> kRealItems = [] {
  std::array<double, kRealItemCount> reals{};
  for (std::size_t i = 0; i < kRealItemCount; ++i) reals[i] = kDecimalItems[i].real;
  return reals;
}();

}  // namespace

std::string_view ReferenceDataStream::nextText() {
  const std::size_t at = position_++;
  if (at < kTextItemCount) return kTextItems[at];
  if (at < kItemCount) return kDecimalItems[at - kTextItemCount].text;
  return {};
}

double ReferenceDataStream::nextReal() {
  const std::size_t at = position_++;
  if (at >= kTextItemCount && at < kItemCount) return kRealItems[at - kTextItemCount];
  if (at < kTextItemCount) return text::textToNumber(kTextItems[at]).value_or(0.0);
  return 0.0;
}

void ReferenceDataStream::nextReals(std::span<double> values) {
  const std::span<const double> shown = takeReals(values);
  if (shown.data() != values.data()) std::copy(shown.begin(), shown.end(), values.begin());
}

std::span<const double> ReferenceDataStream::takeReals(std::span<double> buffer) {
  const std::size_t at = position_;
  if (at >= kTextItemCount && at <= kItemCount && buffer.size() <= kItemCount - at) {
    position_ += buffer.size();
    return {kRealItems.data() + (at - kTextItemCount), buffer.size()};
  }
  // a read that begins among the texts or runs past the end, item by item
  for (double& value : buffer) value = nextReal();
  return buffer;
}

std::size_t ReferenceDataStream::position() const noexcept { return position_; }

text::SignTable readSignTable(ReferenceDataStream& stream) {
  text::SignTable signs{};
  for (std::size_t i = 1; i <= kSignCount; ++i) signs[i].assign(stream.nextText());
  return signs;
}

text::BodyTable readBodyTable(ReferenceDataStream& stream) {
  text::BodyTable bodies{};
  for (std::size_t i = 1; i <= kBodyCount; ++i) {
    auto& name = bodies[i];
    name.assign(stream.nextText());
    name.append(name.capacity() - name.size(), ' ');
  }
  return bodies;
}

AspectTable readAspectTable(ReferenceDataStream& stream) {
  AspectTable aspects{};
  for (std::size_t i = 1; i <= kAspectCount; ++i) aspects[i].assign(stream.nextText());
  return aspects;
}

chart::ReferenceTables readReferenceTables(ReferenceDataStream& stream) {
  chart::ReferenceTables tables;
  tables.signs = readSignTable(stream);
  tables.bodies = readBodyTable(stream);
  tables.aspects = readAspectTable(stream);
  tables.aspectSearch = analysis::prepareAspectSearch(tables.aspects);
  return tables;
}

}  // namespace velorin::control
