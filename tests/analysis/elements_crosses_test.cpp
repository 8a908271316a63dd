#include "analysis/elements_crosses.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/virtual_console.hpp"
#include "printer/printer.hpp"

namespace velorin::analysis {
namespace {

using Cell = std::pair<std::size_t, std::size_t>;  // element, cross

// One body at a longitude: the cell it is counted in.
TEST(TallyRange, PutsEachLongitudeIntoOneElementAndCross) {
  const struct {
    double longitude;
    Cell cell;
  } kCases[] = {
      {0.0, {0, 0}},     // 0 Aries: Fire, Cardinal
      {29.999, {0, 0}},  // still Aries
      {30.0, {1, 1}},    // 0 Taurus: Earth, Fixed
      {60.0, {2, 2}},    // Gemini: Air, Mutable
      {90.0, {3, 0}},    // Cancer: Water, Cardinal
      {135.0, {0, 1}},   // Leo: Fire, Fixed
      {179.99, {1, 2}},  // Virgo: Earth, Mutable
      {180.0, {2, 0}},   // Libra: Air, Cardinal
      {225.0, {3, 1}},   // Scorpio: Water, Fixed
      {240.0, {0, 2}},   // Sagittarius: Fire, Mutable
      {270.0, {1, 0}},   // Capricorn: Earth, Cardinal
      {300.0, {2, 1}},   // Aquarius: Air, Fixed
      {330.0, {3, 2}},   // Pisces: Water, Mutable
      {359.99, {3, 2}},  // the last of Pisces
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.longitude);
    ephemeris::Longitudes longitude{};
    longitude[ephemeris::kSun] = c.longitude;
    ElementCrossTally tally{};
    tallyRange(longitude, ephemeris::kSun, ephemeris::kSun, tally);
    ElementCrossTally expected{};
    expected.count[c.cell.first][c.cell.second] = 1.0;
    EXPECT_EQ(tally.count, expected.count);
  }
}

TEST(TallyElementsAndCrosses, CountsTheTenBodiesAndNotTheNodeAscendantOrPars) {
  ephemeris::Longitudes longitude{};
  for (double& value : longitude) value = 45.0;  // every slot in Taurus
  longitude[ephemeris::kLunarNode] = 100.0;
  longitude[ephemeris::kAscendant] = 200.0;
  longitude[ephemeris::kPars] = 300.0;
  longitude[14] = 310.0;
  const ElementCrossTally tally = tallyElementsAndCrosses(longitude);
  ElementCrossTally expected{};
  expected.count[1][1] = 10.0;
  EXPECT_EQ(tally.count, expected.count);
}

TEST(TallyElementsAndCrosses, CellsAddUpToTen) {
  ephemeris::Longitudes longitude{};
  const double spread[] = {0, 3.5, 0, 0, 0, 47.0, 95.0, 181.0, 242.0, 288.0, 301.0, 333.0, 359.5};
  for (std::size_t b = 1; b <= 13; ++b) longitude[b] = spread[b - 1];
  const ElementCrossTally tally = tallyElementsAndCrosses(longitude);
  double total = 0;
  for (const auto& row : tally.count) {
    for (double cell : row) total += cell;
  }
  EXPECT_EQ(total, 10.0);
}

std::string row80(std::string text) {
  text.resize(80, ' ');
  return text;
}

class PrintElementsAndCrosses : public ::testing::Test {
 protected:
  ElementCrossTally tally_{};
  console::VirtualConsole screen_;
  printer::StringPrinter printer_;
};

TEST_F(PrintElementsAndCrosses, ShowsEveryCellOnTheScreen) {
  tally_.count = {{{0, 1, 2}, {3, 0, 0}, {0, 0, 0}, {0, 4, 0}}};
  channel::Channel channel(screen_, printer_, false);
  printElementsAndCrosses(tally_, channel);
  const std::vector<std::string> expected = {
      "Elements and crosses",
      "",
      "          Cardinal  Fixed  Mutable   ",
      "",
      "Fire       0         1         2",
      "Earth      3         0         0",
      "Air        0         0         0",
      "Water      0         4         0",
  };
  for (std::size_t r = 0; r < expected.size(); ++r) {
    EXPECT_EQ(screen_.rowText(static_cast<int>(r) + 1), row80(expected[r])) << "row " << r + 1;
  }
  EXPECT_EQ(screen_.cursorRow(), 9);
  EXPECT_EQ(printer_.bytes(), "");
}

// A count of ten pushes the rest of its row one column to the right; the
// printer gets the dash row and the empty line under the title.
TEST_F(PrintElementsAndCrosses, PrintsTenLinesWithTheRowsAsTheyFall) {
  tally_.count[2][0] = 10.0;
  channel::Channel channel(screen_, printer_, true);
  printElementsAndCrosses(tally_, channel);
  EXPECT_EQ(printer_.bytes(),
            "Elements and crosses\r\n"
            "--------------------\r\n"
            "\r\n"
            "\r\n"
            "          Cardinal  Fixed  Mutable   \r\n"
            "\r\n"
            "Fire       0         0         0\r\n"
            "Earth      0         0         0\r\n"
            "Air        10         0         0\r\n"
            "Water      0         0         0\r\n");
}

}  // namespace
}  // namespace velorin::analysis
