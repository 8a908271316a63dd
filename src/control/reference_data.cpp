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
static constexpr std::array<std::string_view, kRealItemCount> kDecimalItems = {
    // Sun: M, e, a, perihelion, node, inclination
    "358.4758", "35999.0498", "-.0002",  ".01675", "-.4E-4", "0",  "1",
    "101.2208", "1.7192", ".00045",  "0", "0", "0",  "0", "0", "0",
    // Mercury: M, e, a, perihelion, node, inclination
    "102.2794", "149472.515", "0",  ".205614", ".00002", "0",  ".3871",
    "28.7538", ".3703", ".0001",  "47.1459", "1.1852", ".0002",  "7.009", ".00186", "0",
    // Venus: M, e, a, perihelion, node, inclination
    "212.6032", "58517.8039", ".0013",  ".00682", "-.00005", "0",  ".7233",
    "54.3842", ".5082", "-.0014",  "75.7796", ".8999", ".0004",  "3.3936", ".001", "0",
    // Mars: M, e, a, perihelion, node, inclination
    "319.5294", "19139.8585", ".0002",  ".09331", ".00009", "0",  "1.5237",
    "285.4318", "1.0698", ".0001",  "48.7864", ".77099", "0",  "1.8503", "-.0007", "0",
    // Jupiter: M, e, a, perihelion, node, inclination
    "225.4928", "3033.6879", "0",  ".04838", "-.00002", "0",  "5.2029",
    "273.393", "1.3383", "0",  "99.4198", "1.0583", "0",  "1.3097", "-.0052", "0",
    // Jupiter y correction: polynomial, then amplitude, rate, phase
    "-.001", "-.0005", ".0045",
    ".0051", "581.7", "-9.7", "-.0005", "2510.7", "-12.5", "-.0026", "1313.7", "-61.4",
    ".0013", "2370.79", "-24.6", "-.0013", "3599.3", "37.7", "-.001", "2574.7", "31.4",
    "-.00096", "6708.2", "-114.5", "-.0006", "5499.4", "-74.97", "-.0013", "1419", "54.2",
    ".0006", "6339.3", "-109", ".0007", "4824.5", "-50.9",
    // Jupiter x correction: polynomial, then amplitude, rate, phase
    ".002", "-.0134", ".0127",
    "-.0023", "676.2", ".9", ".00045", "2361.4", "174.9", ".0015", "1427.5", "-188.8",
    ".0006", "2110.1", "153.6", ".0014", "3606.8", "-57.7", "-.0017", "2540.2", "121.7",
    "-.00099", "6704.8", "-22.3", "-.0006", "5480.2", "24.5", ".00096", "1651.3", "-118.3",
    ".0006", "6310.8", "-4.8", ".0007", "4826.6", "36.2",
    // Saturn: M, e, a, perihelion, node, inclination
    "174.2153", "1223.50796", "0",  ".05423", "-.0002", "0",  "9.5525",
    "338.9117", "-.3167", "0",  "112.8261", ".8259", "0",  "2.4908", "-.0047", "0",
    // Saturn y correction: polynomial, then amplitude, rate, phase
    "-.0009", ".0037", "0",
    ".0134", "1238.9", "-16.4", "-.00426", "3040.9", "-25.2", ".0064", "1835.3", "36.1",
    "-.0153", "610.8", "-44.2", "-.0015", "2480.5", "-69.4",
    // Saturn x correction: polynomial, then amplitude, rate, phase
    "-.0014", ".0026", "0",
    ".0111", "1242.2", "78.3", "-.0045", "3034.96", "62.8", "-.0066", "1829.2", "-51.5",
    "-.0078", "640.6", "24.2", "-.0016", "2363.4", "-141.4",
    // Saturn z correction: polynomial, then amplitude, rate, phase
    ".0006", "-.0002", "0",
    "-.0005", "1251.1", "43.7", ".0005", "622.8", "13.7", ".0003", "1824.7", "-71.1",
    ".0001", "2997.1", "78.2",
    // Uranus: M, e, a, perihelion, node, inclination
    "74.1757", "427.2742", "0",  ".04682", ".00042", "0",  "19.2215",
    "95.6863", "2.0508", "0",  "73.5222", ".5242", "0",  ".7726", ".0001", "0",
    // Uranus y correction: polynomial, then amplitude, rate, phase
    "-.0021", "-.0159", "0",
    ".0299", "422.3", "-17.7", "-.0049", "3035.1", "-31.3", "-.0038", "945.3", "60.1",
    "-.0023", "1227", "-4.99",
    // Uranus x correction: polynomial, then amplitude, rate, phase
    ".0134", "-.02186", "0",
    ".0317", "404.3", "81.9", "-.00495", "3037.9", "57.3", ".004", "993.5", "-54.4",
    "-.0018", "1249.4", "79.2",
    // Uranus z correction: polynomial, then amplitude, rate, phase
    "-.0003", ".0005", "0",
    ".0005", "352.5", "-54.99", ".0001", "3027.5", "54.2", "-.0001", "1150.3", "-88",
    // Neptune: M, e, a, perihelion, node, inclination
    "30.13294", "240.45516", "0",  ".00913", "-.00127", "0",  "30.11375",
    "284.1683", "-21.6329", "0",  "130.68415", "1.1005", "0",  "1.7794", "-.0098", "0",
    // Neptune y correction: polynomial, then amplitude, rate, phase
    ".1832", "-.6718", ".2726",
    "-.1923", "175.7", "31.8", ".0122", "542.1", "189.6", ".0027", "1219.4", "178.1",
    "-.00496", "3035.6", "-31.3",
    // Neptune x correction: polynomial, then amplitude, rate, phase
    "-.1122", ".166", "-.0544",
    "-.00496", "3035.3", "58.7", ".0961", "177.1", "-68.8", "-.0073", "630.9", "51",
    "-.0025", "1236.6", "78",
    // Neptune z correction: polynomial, then amplitude, rate, phase
    ".00196", "-.0119", ".0111",
    ".0001", "3049.3", "44.2", "-.0002", "893.9", "48.5", ".00007", "1416.5", "-25.2",
    // Pluto: M, e, a, perihelion, node, inclination
    "229.781", "145.1781", "0",  ".24797", ".002898", "0",  "39.539",
    "113.5366", ".2086", "0",  "108.944", "1.3739", "0",  "17.1514", "-.0161", "0",
    // Pluto y correction: polynomial, then amplitude, rate, phase
    "-.0426", ".073", "-.029",
    ".0371", "372", "-331.3", "-.0049", "3049.6", "-39.2", "-.0108", "566.2", "318.3",
    ".0003", "1746.5", "-238.3",
    // Pluto x correction: polynomial, then amplitude, rate, phase
    "-.0603", ".5002", "-.6126",
    ".049", "273.97", "89.97", "-.0049", "3030.6", "61.3", ".0027", "1075.3", "-28.1",
    "-.0007", "1402.3", "20.3",
    // Pluto z correction: polynomial, then amplitude, rate, phase
    ".0145", "-.0928", ".1195",
    ".0117", "302.6", "-77.3", ".00198", "528.1", "48.6", "-.0002", "1000.4", "-46.1",
};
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

// The number items as reals, converted once before main: a read of a real is
// then one look-up.
std::array<double, kRealItemCount> convertDecimalItems() {
  std::array<double, kRealItemCount> converted{};
  for (std::size_t i = 0; i < kRealItemCount; ++i) {
    converted[i] = text::textToNumber(kDecimalItems[i]).value_or(0.0);
  }
  return converted;
}
const std::array<double, kRealItemCount> kRealItems = convertDecimalItems();

}  // namespace

std::string_view ReferenceDataStream::nextText() {
  const std::size_t at = position_++;
  if (at < kTextItemCount) return kTextItems[at];
  if (at < kItemCount) return kDecimalItems[at - kTextItemCount];
  return {};
}

double ReferenceDataStream::nextReal() {
  const std::size_t at = position_++;
  if (at >= kTextItemCount && at < kItemCount) return kRealItems[at - kTextItemCount];
  if (at < kTextItemCount) return text::textToNumber(kTextItems[at]).value_or(0.0);
  return 0.0;
}

void ReferenceDataStream::nextReals(std::span<double> values) {
  const std::size_t at = position_;
  if (at >= kTextItemCount && at <= kItemCount && values.size() <= kItemCount - at) {
    std::copy_n(kRealItems.begin() + static_cast<std::ptrdiff_t>(at - kTextItemCount),
                values.size(), values.begin());
    position_ += values.size();
    return;
  }
  // a read that begins among the texts or runs past the end, item by item
  for (double& value : values) value = nextReal();
}

std::span<const double> ReferenceDataStream::takeReals(std::span<double> buffer) {
  const std::size_t at = position_;
  if (at >= kTextItemCount && at <= kItemCount && buffer.size() <= kItemCount - at) {
    position_ += buffer.size();
    return {kRealItems.data() + (at - kTextItemCount), buffer.size()};
  }
  nextReals(buffer);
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
