#include "analysis/elements_crosses.hpp"

#include <cstddef>
#include <string_view>

#include "maths/angle_math.hpp"
#include "text/text.hpp"

namespace velorin::analysis {

namespace {

// The three crosses over the columns of the counts; the literal ends in
// three blanks.
constexpr std::string_view kCrossHeader = "          Cardinal  Fixed  Mutable   ";

// Row labels of the four elements, five characters each.
static constexpr std::array<std::string_view, 4> kElementLabels = {"Fire ", "Earth", "Air  ",
                                                                   "Water"};

constexpr std::string_view kCellGap = "        ";  // 8 blanks between the counts

// Element of a longitude in degrees: 0 Fire, 1 Earth, 2 Air, 3 Water.
[[nodiscard]] std::size_t elementOf(double longitude) noexcept {
  const double x = maths::reduceModulo(longitude, 120.0);
  if (x < 30.0) return 0;
  if (x < 60.0) return 1;
  if (x < 90.0) return 2;
  return 3;
}

// Cross of a longitude in degrees: 0 Cardinal, 1 Fixed, 2 Mutable.
[[nodiscard]] std::size_t crossOf(double longitude) noexcept {
  const double y = maths::reduceModulo(longitude, 90.0);
  if (y < 30.0) return 0;
  if (y < 60.0) return 1;
  return 2;
}

}  // namespace

void tallyRange(const ephemeris::Longitudes& longitude, int firstBody, int lastBody,
                ElementCrossTally& tally) noexcept {
  for (int b = firstBody; b <= lastBody; ++b) {
    const double at = longitude[static_cast<std::size_t>(b)];
    tally.count[elementOf(at)][crossOf(at)] += 1.0;
  }
}

ElementCrossTally tallyElementsAndCrosses(const ephemeris::Longitudes& longitude) noexcept {
  ElementCrossTally tally{};
  tallyRange(longitude, ephemeris::kSun, ephemeris::kMoon, tally);
  tallyRange(longitude, ephemeris::kMercury, ephemeris::kPluto, tally);
  return tally;
}

void printElementsAndCrosses(const ElementCrossTally& tally, channel::Channel& channel) {
  channel.emitTitle("Elements and crosses");
  channel.emitBlankLine();
  channel.emitLine(kCrossHeader);
  channel.emitBlankLine();
  for (std::size_t e = 0; e < kElementLabels.size(); ++e) {
    channel::ReportLine& line = channel.line();
    line.assign(kElementLabels[e]);
    line += "     ";
    line += text::numberToText(tally.count[e][0]);
    line += kCellGap;
    line += text::numberToText(tally.count[e][1]);
    line += kCellGap;
    line += text::numberToText(tally.count[e][2]);
    channel.emitLine();
  }
}

}  // namespace velorin::analysis
