/*
 * Checks the stream that hands out the program's reference data one item at a time: first 35 texts
 * (12 signs, 13 bodies, 10 aspects), then the reals of the element tables. Each read moves the
 * stream's own position on by one item, so the tables must be read in that order before a real is
 * reached. The tests compare the items with literals, with the support values and with one another
 * through the different ways of reading. The last one computes planet positions from the stream
 * and compares them with reference charts.
 */
#include "control/reference_data.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ephemeris/moon.hpp"
#include "ephemeris/planets.hpp"
#include "support/chart_rows.hpp"
#include "support/element_values.hpp"
#include "text/number_text.hpp"

namespace velorin::control {
namespace {

TEST(ReferenceDataStream, TablesComeFirstInBindingOrder) {
  ReferenceDataStream stream;
  const text::SignTable signs = readSignTable(stream);
  EXPECT_EQ(stream.position(), 12u);
  const text::BodyTable bodies = readBodyTable(stream);
  EXPECT_EQ(stream.position(), 25u);
  const AspectTable aspects = readAspectTable(stream);
  EXPECT_EQ(stream.position(), 35u);

  const char* const kSigns[] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                "Leo",         "Virgo",     "Libra",    "Scorpio",
                                "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  // The tables count from 1, so the first literal is compared with entry 1.
  for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(signs[i + 1], kSigns[i]) << i + 1;

  // Body names are padded with blanks to ten characters, the length of "Lunar node", and the
  // blanks are part of the comparison.
  const char* const kBodies[] = {"Sun       ", "Moon      ", "Lunar node", "Ascendant ",
                                 "Pars      ", "Mercury   ", "Venus     ", "Mars      ",
                                 "Jupiter   ", "Saturn    ", "Uranus    ", "Neptune   ",
                                 "Pluto     "};
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(bodies[i + 1], kBodies[i]) << i + 1;

  // A row is a name padded to twelve characters, one digit of orb and three digits of angle:
  // "trine       5120" is orb 5, angle 120.
  const char* const kAspects[] = {"conjunction 6000", "opposition  6180", "trine       5120",
                                  "square      5090", "sextile     4060", "semisquare  2045",
                                  "sesquiquadr 2135", "quincunx    3150", "semisextile 1030",
                                  "quintile    2072"};
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(aspects[i + 1], kAspects[i]) << i + 1;
}

TEST(ReferenceDataStream, AspectRowsYieldOrbAndAngleByPosition) {
  // The aspect rows are reached only by reading on, so the 25 texts before them are taken and
  // dropped.
  ReferenceDataStream stream;
  (void)readSignTable(stream);
  (void)readBodyTable(stream);
  const AspectTable aspects = readAspectTable(stream);
  const struct {
    std::size_t row;
    const char* name;
    int orb;
    int angle;
  } kCases[] = {{1, "conjunction ", 6, 0},
                {4, "square      ", 5, 90},
                {7, "sesquiquadr ", 2, 135},
                {10, "quintile    ", 2, 72}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    const std::string_view row = aspects[c.row].view();
    // Stops here on a short row, because the fixed positions read below need all 16 characters.
    ASSERT_EQ(row.size(), 16u);
    EXPECT_EQ(row.substr(0, 12), c.name);
    EXPECT_EQ(row[12] - '0', c.orb);
    // std::stoi reads base 10 in spite of leading zeros: "072" gives 72 and "000" gives 0.
    EXPECT_EQ(std::stoi(std::string(row.substr(13, 3))), c.angle);
  }
}

TEST(ReferenceDataStream, ReferenceTablesAreTheThreeTablesWithTheirSearchedRowsParsed) {
  ReferenceDataStream stream;
  const chart::ReferenceTables tables = readReferenceTables(stream);
  EXPECT_EQ(stream.position(), kTextItemCount);
  // The first stream already stands behind the texts, so the comparison needs one that starts
  // again at the signs.
  ReferenceDataStream again;
  EXPECT_EQ(tables.signs, readSignTable(again));
  EXPECT_EQ(tables.bodies, readBodyTable(again));
  EXPECT_EQ(tables.aspects, readAspectTable(again));
  const struct {
    std::size_t row;
    double orb;
    double angle;
  } kCases[] = {{1, 6, 0}, {2, 6, 180}, {4, 5, 90}, {7, 2, 135}, {9, 1, 30}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    // The parsed name keeps its padding blanks, all twelve characters.
    EXPECT_EQ(tables.aspectSearch.row[c.row].name, tables.aspects[c.row].view().substr(0, 12));
    EXPECT_EQ(tables.aspectSearch.row[c.row].orb, c.orb);
    EXPECT_EQ(tables.aspectSearch.row[c.row].angle, c.angle);
  }
  // the windows of the trine (115 to 125) and of the sesquiquadrate (133 to 137)
  EXPECT_EQ(tables.aspectSearch.rowsByDegree[115], 1U << 3);
  // Bit n stands for row n, so the trine in row 3 gives 8. Both ends of 120 plus or minus 5 belong
  // to the window.
  EXPECT_EQ(tables.aspectSearch.rowsByDegree[125], 1U << 3);
  // 130 lies between the two windows, and a degree that no row covers holds 0.
  EXPECT_EQ(tables.aspectSearch.rowsByDegree[130], 0U);
  EXPECT_EQ(tables.aspectSearch.rowsByDegree[136], 1U << 7);
}

TEST(ReferenceDataStream, RealsAreTheNearestValuesOfTheElementTables) {
  ReferenceDataStream stream;
  for (std::size_t i = 0; i < kTextItemCount; ++i) (void)stream.nextText();
  for (std::size_t i = 0; i < kRealItemCount; ++i) {
    // Compared without tolerance: a value that is off in its last bit fails.
    EXPECT_EQ(stream.nextReal(), support::kElementValues[i]) << "real item " << i + 1;
  }
  EXPECT_EQ(stream.position(), kItemCount);
}

TEST(ReferenceDataStream, EachRealIsTheProgramsReadingOfItsText) {
  // The reals are fixed when the program is built, the texts read as typed
  // answers are: both must give the same bits.
  ReferenceDataStream texts;
  // A read moves the position whichever kind is asked for, so getting both the text and the real
  // of one item takes two streams in step.
  ReferenceDataStream reals;
  for (std::size_t i = 0; i < kTextItemCount; ++i) {
    (void)texts.nextText();
    (void)reals.nextText();
  }
  for (std::size_t i = 0; i < kRealItemCount; ++i) {
    const std::string_view text = texts.nextText();
    const auto read = text::textToNumber(text);
    // Must hold before the value is dereferenced below.
    ASSERT_TRUE(read.has_value()) << text;
    // Comparing bits also tells -0 from 0, which == on doubles does not.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(reals.nextReal()), std::bit_cast<std::uint64_t>(*read))
        << "real item " << i + 1 << " \"" << text << "\"";
  }
}

TEST(ReferenceDataStream, RealsAtOnceAreTheRealsOneByOne) {
  // from the first text, across the first real, within the reals, up to and
  // past the last item
  const struct {
    // Items skipped first. With 35 texts, kTextItemCount - 2 starts at position 33, and a count of
    // 5 then covers two texts and three reals.
    std::size_t from;
    std::size_t count;
  } kCases[] = {{0, 3},
                {kTextItemCount - 2, 5},
                {kTextItemCount, 16},
                {kTextItemCount + 100, 36},
                {kItemCount - 16, 16},
                {kItemCount - 3, 6},
                {kItemCount, 4},
                {kItemCount + 2, 3},
                {kTextItemCount + 7, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " count " << c.count);
    ReferenceDataStream oneByOne;
    ReferenceDataStream atOnce;
    ReferenceDataStream shown;  // takeReals: the stored values, or the buffer filled
    // nextText serves to skip items of both kinds, also past the end.
    for (std::size_t i = 0; i < c.from; ++i) {
      (void)oneByOne.nextText();
      (void)atOnce.nextText();
      (void)shown.nextText();
    }
    std::vector<double> expected(c.count);
    for (double& value : expected) value = oneByOne.nextReal();
    // Filled with -1 so that an element nextReals leaves unwritten does not pass for a 0.
    std::vector<double> values(c.count, -1.0);
    atOnce.nextReals(values);
    EXPECT_EQ(values, expected);
    EXPECT_EQ(atOnce.position(), oneByOne.position());
    std::vector<double> buffer(c.count, -1.0);
    const std::span<const double> taken = shown.takeReals(buffer);
    // The returned span is compared, not the buffer, which may be left untouched when the span
    // shows the stored values.
    EXPECT_EQ(std::vector<double>(taken.begin(), taken.end()), expected);
    EXPECT_EQ(shown.position(), oneByOne.position());
  }
}

TEST(ReferenceDataStream, AFullCycleEndsExactlyAtTheLastItem) {
  // The second round shows that a finished cycle leaves nothing behind for the next stream.
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    ReferenceDataStream stream;
    ASSERT_EQ(stream.position(), 0u);
    const text::SignTable signs = readSignTable(stream);
    const text::BodyTable bodies = readBodyTable(stream);
    (void)readAspectTable(stream);
    ASSERT_EQ(stream.position(), 35u);
    EXPECT_EQ(bodies[1], "Sun       ");
    EXPECT_EQ(bodies[3], "Lunar node");

    ephemeris::BodySlots slots;
    ephemeris::EarthState earth;
    computeBodies(1, 1, 0.99, stream, signs, earth, slots);
    EXPECT_EQ(stream.position(), 35u + 16u);
    // Mercury to Pluto, rows 6 to 13 of the body table, follow the Sun's 16 reals directly: 51 +
    // 377 = 428. The Sun has to be computed first, or these bodies would read its reals as their
    // own.
    computeBodies(6, 13, 0.99, stream, signs, earth, slots);
    EXPECT_EQ(stream.position(), 428u);
  }
}

// Every cycle's stream has a read position of its own.
TEST(ReferenceDataStream, ANewStreamStartsAtTheFirstItem) {
  ReferenceDataStream earlier;
  EXPECT_EQ(earlier.nextText(), "Aries");
  EXPECT_EQ(earlier.nextText(), "Taurus");
  // Created after the other stream has moved on: with a shared position it would begin at the
  // third sign.
  ReferenceDataStream stream;
  EXPECT_EQ(stream.nextText(), "Aries");
  EXPECT_EQ(stream.position(), 1u);
  EXPECT_EQ(earlier.position(), 2u);
}

TEST(ReferenceDataStream, ReadsPastTheEndAreHarmlessAndCounted) {
  ReferenceDataStream stream;
  for (std::size_t i = 0; i < kItemCount; ++i) (void)stream.nextText();
  EXPECT_EQ(stream.nextText(), "");
  EXPECT_EQ(stream.nextReal(), 0.0);
  // Both reads past the end still count, one each.
  EXPECT_EQ(stream.position(), kItemCount + 2);
}

TEST(ReferenceDataStream, DrivesTheReferenceCharts) {
  // The program's own stream reproduces the reference charts' positions.
  const auto rows = support::loadChartRows();
  // With no rows the loop below would pass without checking anything.
  ASSERT_FALSE(rows.empty());
  // Samples rows 0, 29, 58 and so on.
  for (std::size_t r = 0; r < rows.size(); r += 29) {
    const auto& row = rows[r];
    SCOPED_TRACE(row.trace());
    // Each chart uses up the reals, so each needs a new stream with the three tables read off
    // first.
    ReferenceDataStream stream;
    const text::SignTable signs = readSignTable(stream);
    (void)readBodyTable(stream);
    (void)readAspectTable(stream);
    const ephemeris::BodySlots slots = support::bodiesAt(row.number("centuries"), signs, stream);
    EXPECT_NEAR(slots.longitude[ephemeris::kSun], row.number("lon_sun"), 1e-9);
    EXPECT_NEAR(slots.longitude[ephemeris::kMars], row.number("lon_mars"), 1e-9);
    EXPECT_NEAR(slots.longitude[ephemeris::kPluto], row.number("lon_pluto"), 1e-9);
    EXPECT_NEAR(slots.latitude[ephemeris::kNeptune], row.number("lat_neptune"), 1e-9);
  }
}

}  // namespace
}  // namespace velorin::control
