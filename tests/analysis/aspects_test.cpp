/*
 * Checks the aspect calculation from row text to listed page: rows are parsed into name, orb and
 * angle, pairs of points are searched against them, and each find becomes a line that the listing
 * writes to a screen or a printer. Expected values are written out by hand, except where a plain
 * reference calculation inside the test judges each pair against each row for comparison. The
 * search tests share a fixture with zeroed longitudes and the reference rows, rebuilt for each
 * test. The listing tests skip the search: they feed made-up finds through a virtual console and a
 * string printer, and compare whole screens or printed lines.
 */
#include "analysis/aspects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/virtual_console.hpp"
#include "printer/printer.hpp"
#include "support/reference_texts.hpp"
#include "text/number_text.hpp"

namespace velorin::analysis {
namespace {

using support::standardAspects;
using support::standardBodies;
using support::standardSigns;

// Characters 0 to 11 are the name, character 12 is the orb, and the angle starts at 13:
// "sesquiquadr 2135" gives orb 2 and angle 135. The blanks that fill the name stay part of it. In
// the broken row the angle field "1y2" still counts as 1, by its leading digit.
TEST(ParseAspectRow, TakesNameOrbAndAngleByCharacterPosition) {
  const struct {
    std::string_view row;
    std::string_view name;
    double orb;
    double angle;
  } kCases[] = {
      {"conjunction 6000", "conjunction ", 6, 0},
      {"square      5090", "square      ", 5, 90},
      {"sesquiquadr 2135", "sesquiquadr ", 2, 135},
      {"semisextile 1030", "semisextile ", 1, 30},
      {"quintile    2072", "quintile    ", 2, 72},
      {"broken      x1y2", "broken      ", 0, 1},  // no number: orb 0 matches nothing
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    const AspectRow row = parseAspectRow(c.row);
    EXPECT_EQ(row.name.view(), c.name);
    // Exact comparison is right here, since small whole numbers have exact doubles.
    EXPECT_EQ(row.orb, c.orb);
    EXPECT_EQ(row.angle, c.angle);
  }
}

// The reading the reference data checks its own rows with when it is compiled.
TEST(ParseAspectRow, ReadsDigitRowsAtCompileTime) {
  // A constant expression may not read outside its text, so a row shorter than its fields would
  // stop the build here if the parser read past the end.
  constexpr AspectRow kTrine = parseAspectRow("trine       5120");
  static_assert(kTrine.orb == 5.0 && kTrine.angle == 120.0);
  static_assert(kTrine.name == std::string_view("trine       "));
  // Eight characters leave both number fields empty: they read as 0, and the name is still filled
  // up to twelve characters.
  constexpr AspectRow kShort = parseAspectRow("quintile");
  static_assert(kShort.orb == 0.0 && kShort.angle == 0.0);
  EXPECT_EQ(kShort.name.view(), "quintile    ");
}

TEST(ParseAspectRow, DigitFieldsReadAsTheTextToNumberReadsThem) {
  // every orb digit with every three-digit angle, and fields cut short
  for (int orb = 0; orb <= 9; ++orb) {
    // Ten orbs, a thousand angles and five lengths make 50,000 rows, the whole range the digit
    // fields can hold.
    for (int angle = 0; angle <= 999; ++angle) {
      std::string row = "name        ";
      row += static_cast<char>('0' + orb);
      row += static_cast<char>('0' + angle / 100);
      // The digits are taken one by one so that leading zeros stay: angle 7 is written "007", and
      // 135 gives 1, 3 and 5.
      row += static_cast<char>('0' + angle / 10 % 10);
      row += static_cast<char>('0' + angle % 10);
      // Length 12 ends the row after the name, 13 after the orb, and 14 to 16 leave one to three
      // angle digits, so "5120" cut at 15 must read as orb 5 and angle 12.
      for (std::size_t length = 12; length <= row.size(); ++length) {
        const std::string_view cut = std::string_view(row).substr(0, length);
        const AspectRow parsed = parseAspectRow(cut);
        const std::string_view orbField = cut.size() > 12 ? cut.substr(12, 1) : "";
        // The length test is needed: substr(13) on a cut of twelve characters would throw.
        const std::string_view angleField = cut.size() > 13 ? cut.substr(13) : "";
        // Digits cannot give -1, so a field the conversion refuses shows up as a failure instead
        // of passing as 0. ASSERT ends the test at the first mismatch, which keeps one fault from
        // being reported thousands of times.
        ASSERT_EQ(parsed.orb, text::textToNumber(orbField).value_or(-1.0)) << cut;
        ASSERT_EQ(parsed.angle, text::textToNumber(angleField).value_or(-1.0)) << cut;
      }
    }
  }
}

// The search over all fourteen points; each case looks at the one pair it
// sets up and ignores the others.
class FindAspects : public ::testing::Test {
 protected:
  // The aspect of the pair of entries (first < second), if any.
  std::optional<FoundAspect> aspectOf(const FoundAspects& found, int first, int second) const {
    // The scan goes on after a match so that a second line for the same pair is noticed. The check
    // is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot be used in
    // a function that returns one.
    std::optional<FoundAspect> result;
    for (int k = 0; k < found.count; ++k) {
      const FoundAspect& a = found.aspect[static_cast<std::size_t>(k)];
      if (a.first == first && a.second == second) {
        EXPECT_FALSE(result.has_value()) << "two lines for one pair";
        result = a;
      }
    }
    return result;
  }

  // Entries 1 to 13 are the bodies' longitudes. Points a test leaves at 0 form conjunctions with
  // one another, which is why the tests pick their pair out with aspectOf.
  ephemeris::Longitudes longitude_{};
  AspectTable rows_ = standardAspects();
};

// Two points and their separation against every row: the row found (0 for
// none), the separation and the deviation.
TEST_F(FindAspects, JudgesEachSeparationAgainstTheOrbsStrictly) {
  constexpr double kEdge = 1e-6;  // degrees inside an orb's edge
  // Row 0 means that no aspect is expected; the two numbers after it are then unused. A separation
  // is the shorter way round: 0 and 190 are 170 apart, 10 from an opposition and outside its orb
  // of 6, while 300 and 30 are 270 one way, so 90, a square.
  const struct {
    const char* what;
    double sun;
    double moon;
    int row;
    double separation;
    double deviation;
  } kCases[] = {
      {"exactly opposite", 10.0, 190.0, 2, 180.0, 0.0},
      {"190 apart is 170", 0.0, 190.0, 0, 0, 0},
      {"conjunction just inside", 100.0, 105.999, 1, 5.999, 5.999},
      {"conjunction at the orb", 100.0, 106.0, 0, 0, 0},
      {"350 apart are 10 apart", 5.0, 355.0, 0, 0, 0},
      {"355 apart are 5 apart", 0.0, 355.0, 1, 5.0, 5.0},
      {"sextile at 56", 0.0, 56.0, 0, 0, 0},
      {"sextile above 56", 0.0, 56.5, 5, 56.5, 3.5},
      {"sextile at 64", 0.0, 64.0, 0, 0, 0},
      {"trine of the example", 10.0, 129.25, 3, 119.25, 0.75},
      {"square", 300.0, 30.0, 4, 90.0, 0.0},
      {"semisquare", 0.0, 46.0, 6, 46.0, 1.0},
      {"sesquiquadrate", 200.0, 64.0, 7, 136.0, 1.0},
      {"quincunx", 0.0, 152.0, 8, 152.0, 2.0},
      {"semisextile", 0.0, 30.5, 9, 30.5, 0.5},
      {"quintile row takes no part", 0.0, 72.0, 0, 0, 0},
      // Every row at the edges of its orb: a deviation strictly below the orb
      // is an aspect, the orb itself none.
      {"conjunction just inside its orb above", 0.0, 6.0 - kEdge, 1, 6.0 - kEdge, 6.0 - kEdge},
      {"conjunction at its orb above", 0.0, 6.0, 0, 0, 0},
      {"opposition just inside its orb below", 0.0, 174.0 + kEdge, 2, 174.0 + kEdge, 6.0 - kEdge},
      {"opposition at its orb below", 0.0, 174.0, 0, 0, 0},
      {"trine just inside its orb below", 0.0, 115.0 + kEdge, 3, 115.0 + kEdge, 5.0 - kEdge},
      {"trine at its orb below", 0.0, 115.0, 0, 0, 0},
      {"trine just inside its orb above", 0.0, 125.0 - kEdge, 3, 125.0 - kEdge, 5.0 - kEdge},
      {"trine at its orb above", 0.0, 125.0, 0, 0, 0},
      {"square just inside its orb below", 0.0, 85.0 + kEdge, 4, 85.0 + kEdge, 5.0 - kEdge},
      {"square at its orb below", 0.0, 85.0, 0, 0, 0},
      {"square just inside its orb above", 0.0, 95.0 - kEdge, 4, 95.0 - kEdge, 5.0 - kEdge},
      {"square at its orb above", 0.0, 95.0, 0, 0, 0},
      {"sextile just inside its orb below", 0.0, 56.0 + kEdge, 5, 56.0 + kEdge, 4.0 - kEdge},
      {"sextile just inside its orb above", 0.0, 64.0 - kEdge, 5, 64.0 - kEdge, 4.0 - kEdge},
      {"semisquare just inside its orb below", 0.0, 43.0 + kEdge, 6, 43.0 + kEdge, 2.0 - kEdge},
      {"semisquare at its orb below", 0.0, 43.0, 0, 0, 0},
      {"semisquare just inside its orb above", 0.0, 47.0 - kEdge, 6, 47.0 - kEdge, 2.0 - kEdge},
      {"semisquare at its orb above", 0.0, 47.0, 0, 0, 0},
      {"sesquiquadrate just inside its orb below", 0.0, 133.0 + kEdge, 7, 133.0 + kEdge,
       2.0 - kEdge},
      {"sesquiquadrate at its orb below", 0.0, 133.0, 0, 0, 0},
      {"sesquiquadrate just inside its orb above", 0.0, 137.0 - kEdge, 7, 137.0 - kEdge,
       2.0 - kEdge},
      {"sesquiquadrate at its orb above", 0.0, 137.0, 0, 0, 0},
      {"quincunx just inside its orb below", 0.0, 147.0 + kEdge, 8, 147.0 + kEdge, 3.0 - kEdge},
      {"quincunx at its orb below", 0.0, 147.0, 0, 0, 0},
      {"quincunx just inside its orb above", 0.0, 153.0 - kEdge, 8, 153.0 - kEdge, 3.0 - kEdge},
      {"quincunx at its orb above", 0.0, 153.0, 0, 0, 0},
      {"semisextile just inside its orb below", 0.0, 29.0 + kEdge, 9, 29.0 + kEdge, 1.0 - kEdge},
      {"semisextile at its orb below", 0.0, 29.0, 0, 0, 0},
      {"semisextile just inside its orb above", 0.0, 31.0 - kEdge, 9, 31.0 - kEdge, 1.0 - kEdge},
      {"semisextile at its orb above", 0.0, 31.0, 0, 0, 0},
      {"quintile row takes no part just inside its orb below", 0.0, 70.0 + kEdge, 0, 0, 0},
      {"quintile row takes no part at its orb below", 0.0, 70.0, 0, 0, 0},
      {"quintile row takes no part just inside its orb above", 0.0, 74.0 - kEdge, 0, 0, 0},
      {"quintile row takes no part at its orb above", 0.0, 74.0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    longitude_[ephemeris::kSun] = c.sun;
    longitude_[ephemeris::kMoon] = c.moon;
    // Sun and Moon are entries 1 and 2. The result of the search is a temporary, but aspectOf
    // returns a copy of the find, so it can be kept after this line.
    const std::optional<FoundAspect> found = aspectOf(findAspects(longitude_, 0.0, rows_), 1, 2);
    if (c.row == 0) {
      EXPECT_FALSE(found.has_value());
      continue;
    }
    // Must stay an ASSERT: the lines below dereference the result.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->row, c.row);
    // The tolerance absorbs binary rounding, as in 105.999 - 100. It is a thousand times smaller
    // than kEdge, so it cannot hide a wrong side of an edge.
    EXPECT_NEAR(found->separation, c.separation, 1e-9);
    EXPECT_NEAR(found->deviation, c.deviation, 1e-9);
  }
}

TEST_F(FindAspects, ListsPairsByFirstThenSecondEntryWithNodeAndParsLast) {
  // Every point on one longitude: every pair is a conjunction.
  for (double& value : longitude_) value = 123.0;
  // The cusp needs the same longitude as the bodies, because entry 12 takes its place from the
  // cusp and not from the table; otherwise its 13 pairs would be missing.
  const FoundAspects found = findAspects(longitude_, 123.0, rows_);
  // Fourteen entries give 14 * 13 / 2 = 91 pairs. The assertion guards the indexing below.
  ASSERT_EQ(found.count, 91);
  EXPECT_FALSE(found.truncated);
  int k = 0;
  for (int i = 1; i <= 13; ++i) {
    // k advances with the inner loop and is never reset: entry 1 fills places 0 to 12, entry 2
    // starts at 13, and the pair (13, 14) ends at 90.
    for (int j = i + 1; j <= 14; ++j, ++k) {
      EXPECT_EQ(found.aspect[static_cast<std::size_t>(k)].first, i);
      EXPECT_EQ(found.aspect[static_cast<std::size_t>(k)].second, j);
      EXPECT_EQ(found.aspect[static_cast<std::size_t>(k)].row, 1);
    }
  }
  const text::BodyTable bodies = standardBodies();
  EXPECT_EQ(aspectEntryName(found.aspect[0].first, bodies).view(), "Sun       ");
  EXPECT_EQ(aspectEntryName(found.aspect[90].first, bodies).view(), "Lunar node");
  EXPECT_EQ(aspectEntryName(found.aspect[90].second, bodies).view(), "Pars      ");
}

// The search judges only the rows whose orb reaches a separation's degree; it
// must find exactly what judging every row of every pair finds, also for rows
// with fractional, negative, overlapping or unreadable orbs and angles.
TEST_F(FindAspects, FindsWhatJudgingEveryRowFinds) {
  // The yardstick for the search: no row is skipped beforehand. It lists by first entry, second
  // entry and row, and the comparison below relies on the search using that same order.
  const auto judgeEveryRow = [](const ephemeris::Longitudes& longitude, double cusp,
                                const AspectTable& rows) {
    std::vector<FoundAspect> all;
    for (int i = 1; i < kAspectEntryCount; ++i) {
      for (int j = i + 1; j <= kAspectEntryCount; ++j) {
        double d = std::fabs(aspectEntryLongitude(i, longitude, cusp) -
                             aspectEntryLongitude(j, longitude, cusp));
        // Folds the difference to the shorter arc, 350 to 10, so that d stays within 0 to 180 like
        // the angles of the rows.
        if (d > 180.0) d = 360.0 - d;
        for (int r = 1; r <= kSearchedAspectRows; ++r) {
          const AspectRow row = parseAspectRow(rows[static_cast<std::size_t>(r)].view());
          const double e = std::fabs(d - row.angle);
          // Strictly below, so a row with orb 0 never matches, not even at a deviation of 0.
          if (e < row.orb) all.push_back({i, j, r, d, e});
        }
      }
    }
    return all;
  };
  // Several of these windows overlap on purpose. Row 4 falls back to angle 0 with orb 5 and so
  // lies inside the conjunction row; a separation of 177 deviates by 3 from row 5 and by 2 from
  // row 8, so that pair must be listed twice, row 5 first.
  AspectTable odd = rows_;
  odd[2].assign("half        37.5");  // window 4.5 to 10.5
  odd[3].assign("negative    2-10");  // reaches no separation
  odd[4].assign("unreadable  5x90");  // angle taken as 0
  odd[5].assign("wide        9180");  // overlaps the opposition row 8 below
  odd[8].assign("opposite    3179");
  odd[6].assign("none        0045");
  AspectTable degrees = rows_;
  degrees[7].assign("sharp       1100");  // the window 99 to 101 around a whole degree
  const struct {
    const char* what;
    AspectTable rows;
  } kTables[] = {{"reference rows", rows_}, {"odd rows", odd}, {"whole-degree edges", degrees}};

  // A fixed start makes each run judge the same charts, so a failure can be repeated. The state
  // runs on from table to table, which gives each table charts of its own.
  std::uint64_t state = 12345;
  const auto next = [&state](double range) {
    // Unsigned arithmetic wraps modulo 2^64, which this step depends on; a signed type would
    // overflow.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // Shifting by 11 leaves 53 bits, as many as a double holds exactly, and the divisor is 2^53:
    // the quotient lies in [0, 1).
    return static_cast<double>(state >> 11) / 9007199254740992.0 * range;
  };
  for (const auto& t : kTables) {
    SCOPED_TRACE(t.what);
    for (int chart = 0; chart < 400; ++chart) {
      // whole and half degrees often, so that separations fall on window edges
      const double step = chart % 3 == 0 ? 1.0 : chart % 3 == 1 ? 0.5 : 0.0;
      for (std::size_t b = 1; b <= 13; ++b) {
        const double x = next(360.0);
        // Rounds down to the step: 123.7 becomes 123.5 at step 0.5 and 123 at step 1. A step of 0
        // keeps the raw value and must not reach the division.
        longitude_[b] = step > 0.0 ? std::floor(x / step) * step : x;
      }
      const double cusp = next(360.0);
      const std::vector<FoundAspect> expected = judgeEveryRow(longitude_, cusp, t.rows);
      const FoundAspects found = findAspects(longitude_, cusp, t.rows);
      // The count comes first because the loop below reads as many finds as the yardstick has. It
      // also requires each chart to stay within kMaxAspects, since the search keeps no more than
      // that.
      ASSERT_EQ(found.count, static_cast<int>(expected.size())) << chart;
      EXPECT_FALSE(found.truncated);
      for (std::size_t k = 0; k < expected.size(); ++k) {
        const FoundAspect& a = found.aspect[k];
        EXPECT_EQ(a.first, expected[k].first);
        EXPECT_EQ(a.second, expected[k].second);
        EXPECT_EQ(a.row, expected[k].row);
        // Compared without a tolerance: the search has to arrive at the very same doubles as the
        // plain calculation, so a change in how it computes a separation can fail here.
        EXPECT_EQ(a.separation, expected[k].separation);
        EXPECT_EQ(a.deviation, expected[k].deviation);
      }
    }
  }
}

// With the reference rows no separation from 0 to 180 degrees lies within two
// orbs, so the listing's room of one line per pair always suffices.
TEST_F(FindAspects, ReferenceRowsGiveAPairAtMostOneAspect) {
  // Counting whole hundredths and dividing avoids the error that adding 0.01 up to 18,000 times
  // would gather.
  for (int hundredths = 0; hundredths <= 18000; ++hundredths) {
    longitude_[ephemeris::kSun] = 0.0;
    longitude_[ephemeris::kMoon] = hundredths / 100.0;
    int rowsMatched = 0;
    for (int r = 1; r <= kSearchedAspectRows; ++r) {
      const AspectRow row = parseAspectRow(rows_[static_cast<std::size_t>(r)].view());
      // With the Sun at 0 and the Moon at most at 180, the Moon's longitude is already the
      // separation and needs no folding.
      if (std::fabs(longitude_[ephemeris::kMoon] - row.angle) < row.orb) ++rowsMatched;
    }
    // The windows leave gaps: the conjunction ends at 6 and the semisextile starts at 29, the
    // trine ends at 125 and the sesquiquadrate starts at 133. Widening an orb until two windows
    // meet would break this.
    ASSERT_LE(rowsMatched, 1) << longitude_[ephemeris::kMoon];
  }
  for (double& value : longitude_) value = 0.0;
  const FoundAspects found = findAspects(longitude_, 0.0, rows_);
  // 91 conjunctions fill the room exactly, and a full listing alone must not count as truncated.
  EXPECT_EQ(found.count, kMaxAspects);
  EXPECT_FALSE(found.truncated);
}

// Rows whose windows overlap can match a pair more than once; the listing
// keeps the first kMaxAspects in order and says that more were found.
TEST_F(FindAspects, OverlappingRowsBeyondTheRoomAreFlagged) {
  AspectTable wide;
  // Orb 9 at angle 0 in each row: with all points together, each of the 91 pairs matches all nine
  // searched rows, 819 matches for 91 places.
  for (std::size_t r = 1; r <= 10; ++r) wide[r].assign("everything  9000");
  for (double& value : longitude_) value = 42.0;
  const FoundAspects found = findAspects(longitude_, 42.0, wide);
  EXPECT_EQ(found.count, kMaxAspects);
  EXPECT_TRUE(found.truncated);
  // pair (1, 2) in all nine rows, then (1, 3) and so on
  const FoundAspect& last = found.aspect[kMaxAspects - 1];
  EXPECT_EQ(last.first, 1);
  // The last place is 90, counted from 0. Nine rows per pair make 90 / 9 = 10 full pairs, (1, 2)
  // to (1, 11), so the last find belongs to (1, 12), and 90 % 9 = 0 makes it row 1.
  EXPECT_EQ(last.second, 2 + (kMaxAspects - 1) / kSearchedAspectRows);
  EXPECT_EQ(last.row, 1 + (kMaxAspects - 1) % kSearchedAspectRows);
}

TEST_F(FindAspects, EntriesTakeTheirBodiesAndCuspTen) {
  const text::BodyTable bodies = standardBodies();
  // Entry numbers follow the listing, not the body table: entry 3 reads body 6 and entry 11 reads
  // body 4. Entry 12 has no body.
  const struct {
    int entry;
    std::string_view name;
    int body;  // 0: cusp 10
  } kCases[] = {
      {1, "Sun       ", 1},  {2, "Moon      ", 2},  {3, "Mercury   ", 6},  {10, "Pluto     ", 13},
      {11, "Ascendant ", 4}, {12, "Midheaven ", 0}, {13, "Lunar node", 3}, {14, "Pars      ", 5},
  };
  // Each body gets a longitude of its own, body 6 for example 60, and none equals the cusp's
  // 271.5, so an entry that reads the wrong source is caught.
  for (std::size_t b = 1; b <= 13; ++b) longitude_[b] = 10.0 * static_cast<double>(b);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(aspectEntryName(c.entry, bodies).view(), c.name);
    EXPECT_EQ(aspectEntryLongitude(c.entry, longitude_, 271.5),
              c.body == 0 ? 271.5 : longitude_[static_cast<std::size_t>(c.body)]);
  }
}

// Under equal houses the Midheaven entry is the Ascendant plus 270: a square
// with a deviation of 0.
TEST_F(FindAspects, EqualHouseAscendantAndMidheavenAreASquare) {
  longitude_[ephemeris::kAscendant] = 101.7;
  // 101.7 + 270 is 371.7, which is 11.7 after a full turn; that is the cusp passed in. Entries 11
  // and 12 are then 90 apart.
  const std::optional<FoundAspect> found = aspectOf(findAspects(longitude_, 11.7, rows_), 11, 12);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->row, 4);
  EXPECT_NEAR(found->deviation, 0.0, 1e-9);
}

TEST(AspectLine, PlacesNamesAspectAngleAndOrbInTheirColumns) {
  const AspectTable rows = standardAspects();
  const text::BodyTable bodies = standardBodies();
  // The fields of a find are first entry, second entry, row, separation and deviation. The last
  // two print as degrees and minutes, not as decimals: 119.25 becomes 119.15 and 0.75 becomes
  // 0.45. Minutes are cut off, not rounded: 1.9999 is 1 degree and 59.99 minutes and prints as
  // 1.59.
  const struct {
    FoundAspect found;
    std::string_view line;
  } kCases[] = {
      {{1, 2, 3, 119.25, 0.75}, "Sun        and Moon          trine               119.15    0.45"},
      {{11, 12, 4, 90.0, 0.0}, "Ascendant  and Midheaven     square               90.00    0.00"},
      {{13, 14, 2, 180.0, 0.0}, "Lunar node and Pars          opposition          180.00    0.00"},
      {{3, 4, 7, 133.0001, 1.9999},
       "Mercury    and Venus         sesquiquadr         133.00    1.59"},
      {{1, 10, 1, 5.999999, 5.999999},
       "Sun        and Pluto         conjunction           5.59    5.59"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(aspectLine(c.found, bodies, rows).view(), c.line);
    // Holds the expected texts themselves to the full width, so a blank lost while editing the
    // table is noticed.
    EXPECT_EQ(c.line.size(), 63U);
  }
}

// Names shorter than their columns are not padded by the line: the next
// piece follows the name's last character; a short aspect name is padded.
TEST(AspectLine, ShortNamesAreFollowedAtOnce) {
  AspectTable rows = standardAspects();
  // The aspect name is filled up to its twelve characters by the line, so the numbers keep their
  // distance from it. The body names are not: "Sol" and the empty name are 17 characters shorter
  // than two full names, and everything after them moves left by as much.
  rows[3].assign("tri");
  text::BodyTable bodies = standardBodies();
  bodies[1].assign("Sol");
  bodies[2].assign("");
  EXPECT_EQ(aspectLine({1, 2, 3, 119.25, 0.75}, bodies, rows).view(),
            "Sol and     tri                 119.15    0.45");
}

// A listing of n made-up aspect lines, all "Sun and Moon".
FoundAspects listingOf(int n) {
  FoundAspects found;
  // n must not exceed kMaxAspects, the room of the array.
  for (int k = 0; k < n; ++k) found.aspect[static_cast<std::size_t>(k)] = {1, 2, 1, 1.0, 1.0};
  found.count = n;
  return found;
}

// What the find made by listingOf prints with the standard tables: row 1 and 1.0 degree twice. The
// two have to change together.
const std::string kLine = "Sun        and Moon          conjunction           1.00    1.00";

// The last page appears in finalScreen and not in pages, because the listing ends without waiting
// for a key.
struct Listing {
  int aspectLineCount = 0;
  std::vector<std::string> pages;  // the screen at every key wait
  std::string printed;
  std::string finalScreen;
};

Listing listAspectLines(int n, bool printMode) {
  console::VirtualConsole screen;
  printer::StringPrinter printer;
  Listing listing;
  // Set before the listing starts, as it answers each wait from inside. The screen is saved before
  // the key is typed, since the listing clears the page once it goes on. The key goes through
  // `screen` because `seen` is const.
  screen.onKeyWait([&](const console::VirtualConsole& seen) {
    listing.pages.push_back(seen.toString());
    screen.type(console::keys::kEnter);
  });
  channel::Channel channel(screen, printer, printMode);
  listing.aspectLineCount = listAspects(listingOf(n), standardBodies(), standardAspects(), channel);
  listing.printed = printer.bytes();
  listing.finalScreen = screen.toString();
  return listing;
}

// The whole screen as the console's text gives it: 25 rows of 80 columns, each with a line feed.
// Missing rows are blank, and resize both fills a short row and cuts a long one.
std::string screenOf(const std::vector<std::string>& rows) {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    std::string text = r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : "";
    text.resize(80, ' ');
    out += text + "\n";
  }
  return out;
}

// Four rows, so the first screen page holds ten aspect lines where later ones hold 14.
std::vector<std::string> heading() { return {"Aspects", "", std::string(kAspectHeader), ""}; }

TEST(ListAspects, CountsOneMoreThanTheLinesListed) {
  // Includes the empty listing, which gives 1, and counts on both sides of the screen pause and
  // the printed page break.
  for (const int n : {0, 1, 10, 17, 40}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(listAspectLines(n, false).aspectLineCount, n + 1);
    EXPECT_EQ(listAspectLines(n, true).aspectLineCount, n + 1);
  }
}

TEST(ListAspects, TenLinesFitTheFirstScreenPage) {
  const Listing listing = listAspectLines(10, false);
  EXPECT_TRUE(listing.pages.empty());
  std::vector<std::string> rows = heading();
  rows.insert(rows.end(), 10, kLine);
  EXPECT_EQ(listing.finalScreen, screenOf(rows));
}

TEST(ListAspects, EleventhLineWaitsForAKey) {
  const Listing listing = listAspectLines(11, false);
  ASSERT_EQ(listing.pages.size(), 1U);
  std::vector<std::string> first = heading();
  first.insert(first.end(), 10, kLine);
  // Heading and ten lines fill 14 rows; the resize adds one empty row, which puts the prompt on
  // the sixteenth.
  first.resize(15);
  first.push_back("Press any key to continue");
  EXPECT_EQ(listing.pages[0], screenOf(first));
  // After the key the page starts at the top row, and the heading is not repeated on the screen.
  EXPECT_EQ(listing.finalScreen, screenOf({kLine}));
}

// Screen pauses before lines 11, 25, 39 and 53, none later: each later page
// holds 14 lines.
TEST(ListAspects, ScreenPausesAtFixedLineCounts) {
  const Listing listing = listAspectLines(60, false);
  ASSERT_EQ(listing.pages.size(), 4U);
  std::vector<std::string> full(14, kLine);
  full.resize(15);
  full.push_back("Press any key to continue");
  // Starts at 1 because page 0 carries the heading and has ten lines, not 14.
  for (std::size_t page = 1; page < 4; ++page)
    EXPECT_EQ(listing.pages[page], screenOf(full)) << page;
  // 10 + 3 * 14 = 52 lines stand before the fourth pause, which leaves 8 of the 60.
  EXPECT_EQ(listing.finalScreen, screenOf(std::vector<std::string>(8, kLine)));
  EXPECT_EQ(listing.printed, "");
}

// Expects each line, the last one included, to end in CR LF. Two line ends in a row give an empty
// string, so blank lines are counted too, and nothing is added after the final line end.
std::vector<std::string> printedLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(ListAspects, SixteenPrintedLinesNeedNoPageBreak) {
  const Listing listing = listAspectLines(16, true);
  EXPECT_TRUE(listing.pages.empty());
  // The printed heading takes six lines, against four on the screen: it adds an underline and a
  // second blank line.
  std::vector<std::string> expected = {"Aspects", "-------", "", "", std::string(kAspectHeader),
                                       ""};
  expected.insert(expected.end(), 16, kLine);
  EXPECT_EQ(printedLines(listing.printed), expected);
}

TEST(ListAspects, SeventeenthPrintedLineFollowsThePageBreak) {
  // 17 is the first count past the break; 30 shows that the 14 lines after it follow without
  // another one.
  for (const int n : {17, 30}) {
    SCOPED_TRACE(n);
    const Listing listing = listAspectLines(n, true);
    EXPECT_TRUE(listing.pages.empty());  // print mode never pauses the listing
    std::vector<std::string> expected = {"Aspects", "-------", "", "", std::string(kAspectHeader),
                                         ""};
    expected.insert(expected.end(), 16, kLine);
    expected.insert(expected.end(), 20, "");
    const std::vector<std::string> continued = {
        "Aspects (continued)", "-------------------", "", "", std::string(kAspectHeader), ""};
    expected.insert(expected.end(), continued.begin(), continued.end());
    expected.insert(expected.end(), static_cast<std::size_t>(n - 16), kLine);
    EXPECT_EQ(printedLines(listing.printed), expected);
  }
}

}  // namespace
}  // namespace velorin::analysis
