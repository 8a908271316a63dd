#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "channel/channel.hpp"
#include "ephemeris/body_slots.hpp"
#include "text/fixed_string.hpp"
#include "text/number_text.hpp"
#include "text/text.hpp"

// The aspects of the chart: pairs of chart points whose separation lies
// within the orb of an aspect angle, and their listing with its own paging.
namespace velorin::analysis {

using text::AspectTable;

// Rows 1 to 9, conjunction to semisextile, take part in the search; row 10
// (quintile) stays loaded and unused.
inline constexpr int kSearchedAspectRows = 9;

// The chart points of the search, entries 1 to 14 in this order: Sun, Moon,
// Mercury to Pluto, Ascendant, Midheaven (cusp 10), lunar node, Pars.
inline constexpr int kAspectEntryCount = 14;

// In print mode the listing breaks the printer page before the line that
// brings aspectLineCount to this value, the first that page 2 has no room for.
inline constexpr int kPageBreakLineCount = 1 + channel::kPageTwoAspectLines + 1;

// The pairs i < j of the aspect list.
inline constexpr int kAspectPairCount = kAspectEntryCount * (kAspectEntryCount - 1) / 2;

// One line per pair: the orb windows of the reference rows 1 to 9 do not
// overlap (the reference data checks this when it is compiled), so a pair
// matches at most one row. A table whose windows overlap could find more; the
// search then keeps the first kMaxAspects and says so in `truncated`.
inline constexpr int kMaxAspects = kAspectPairCount;

// The header of the listing, 63 characters: the words begin in columns 1, 30,
// 50 and 60.
inline constexpr std::string_view kAspectHeader =
    "planets                      aspect              angle     orbs";

// An aspect row by character position: the name in characters 1 to 12, the
// orb in character 13, the angle in characters 14 to 16.
inline constexpr std::size_t kAspectNameWidth = 12;
inline constexpr std::size_t kAspectOrbColumn = 12;  // from 0
inline constexpr std::size_t kAspectOrbWidth = 1;
inline constexpr std::size_t kAspectAngleColumn = 13;  // from 0
inline constexpr std::size_t kAspectAngleWidth = 3;

struct AspectRow {
  text::FixedString<kAspectNameWidth> name;  // characters 1 to 12, blank-filled
  double orb = 0;                            // degrees; 0 when the characters are no number
  double angle = 0;                          // degrees
};

// Characters 1 to 12 of a row, blank-filled.
[[nodiscard]] constexpr text::FixedString<kAspectNameWidth> aspectRowName(
    std::string_view row) noexcept {
  text::FixedString<kAspectNameWidth> name(row.substr(0, kAspectNameWidth));
  name.append(kAspectNameWidth - name.size(), ' ');
  return name;
}

// Name, orb and angle of a row by character position (text-to-number of
// character 13 and of characters 14 to 16). A field of digits only, as every
// built-in row has, is read at compile time as well; other characters go
// through the general text-to-number reading.
[[nodiscard]] constexpr AspectRow parseAspectRow(std::string_view row) noexcept {
  const auto number = [row](std::size_t from, std::size_t count) -> double {
    if (row.size() <= from) return 0.0;
    const std::string_view field = row.substr(from, count);
    if (std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      int whole = 0;
      for (const char c : field) whole = whole * 10 + (c - '0');
      return whole;
    }
    const std::optional<double> value = text::textToNumber(field);
    return value.value_or(0.0);
  };
  AspectRow parsed;
  parsed.name = aspectRowName(row);
  parsed.orb = number(kAspectOrbColumn, kAspectOrbWidth);
  parsed.angle = number(kAspectAngleColumn, kAspectAngleWidth);
  return parsed;
}

// Separations in whole degrees, 0 to 180 (180 itself in the last).
inline constexpr int kLastSeparationDegree = 180;

// The searched rows 1 to 9 as numbers, parsed once per table, and for each
// whole degree of separation the rows (bit r for row r) whose orb window, open
// from angle - orb to angle + orb, reaches into that degree.
struct AspectSearch {
  std::array<AspectRow, kSearchedAspectRows + 1> row{};
  std::array<std::uint16_t, kLastSeparationDegree + 1> rowsByDegree{};
};

[[nodiscard]] AspectSearch prepareAspectSearch(const AspectTable& rows) noexcept;

struct FoundAspect {
  int first = 0;          // entry 1 to 13 of the aspect list
  int second = 0;         // entry first + 1 to 14
  int row = 0;            // AspectTable row 1 to 9
  double separation = 0;  // degrees, 0 <= value <= 180
  double deviation = 0;   // degrees from the exact angle, below the row's orb
};

struct FoundAspects {
  std::array<FoundAspect, kMaxAspects> aspect{};
  int count = 0;
  bool truncated = false;  // more aspects matched than `aspect` holds
};

// Longitude in degrees of an aspect-list entry 1 to 14: a body longitude, or
// cusp 10 for the Midheaven entry.
[[nodiscard]] double aspectEntryLongitude(int entry, const ephemeris::Longitudes& longitude,
                                          double midheavenCusp) noexcept;

// Name of an aspect-list entry, 10 characters: from the body table, or
// "Midheaven " for entry 12.
[[nodiscard]] text::FixedString<10> aspectEntryName(int entry,
                                                    const text::BodyTable& bodies) noexcept;

// Every pair i < j of the aspect list against rows 1 to 9 in table order: the
// separation d = |longitude i - longitude j|, 360 - d beyond 180; the deviation
// |d - angle|; an aspect when the deviation is strictly below the orb. Reads
// longitude[1..13] (degrees, 0 <= value < 360) and cusp 10 (degrees).
[[nodiscard]] FoundAspects findAspects(const ephemeris::Longitudes& longitude, double midheavenCusp,
                                       const AspectSearch& search) noexcept;
// The same with the rows parsed for this one search.
[[nodiscard]] FoundAspects findAspects(const ephemeris::Longitudes& longitude, double midheavenCusp,
                                       const AspectTable& rows) noexcept;

// The aspect line, 63 characters: both names, the aspect name, the separation
// ("ddd.mm") and the deviation ("d.mm") in plain angle texts.
[[nodiscard]] channel::ReportLine aspectLine(const FoundAspect& found,
                                             const text::BodyTable& bodies,
                                             const AspectTable& rows) noexcept;

// The section "Aspects" with its paging: in screen mode a key pause before the
// 11th, 25th, 39th and 53rd line; in print mode one printer page break with the
// continuation heading before the 17th line. Returns aspectLineCount, 1 plus
// the number of lines listed.
int listAspects(const FoundAspects& found, const text::BodyTable& bodies, const AspectTable& rows,
                channel::Channel& channel);

}  // namespace velorin::analysis
