#include "analysis/aspects.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velorin::analysis {

namespace {

// clang-format off
// The aspect list: BodyIndex of each entry 1 to 14; 0 marks the Midheaven,
// which is cusp 10 of the chosen house system.
static constexpr std::array<int, kAspectEntryCount + 1> kEntryBody = {
    0,
    ephemeris::kSun,     ephemeris::kMoon,    ephemeris::kMercury, ephemeris::kVenus,
    ephemeris::kMars,    ephemeris::kJupiter, ephemeris::kSaturn,  ephemeris::kUranus,
    ephemeris::kNeptune, ephemeris::kPluto,   ephemeris::kAscendant, 0,
    ephemeris::kLunarNode, ephemeris::kPars,
};
// clang-format on

constexpr int kMidheavenEntry = 12;
constexpr std::string_view kMidheavenName = "Midheaven ";

// Screen mode pauses before the line that brings aspectLineCount to one of
// these; print mode breaks the printer page at kPageBreakLineCount.
static constexpr std::array<int, 4> kScreenPauseCounts = {12, 26, 40, 54};
constexpr int kPageFillLines =
    channel::kPrinterPageLines - channel::kPageTwoHeadLines - channel::kPageTwoAspectLines;
constexpr std::string_view kContinuedTitle = "Aspects (continued)";

// The paging step before each aspect line.
void beforeAspectLine(int& aspectLineCount, channel::Channel& channel) {
  ++aspectLineCount;
  if (!channel.printMode()) {
    for (int pauseCount : kScreenPauseCounts) {
      if (aspectLineCount == pauseCount) channel.keyPause();
    }
    return;
  }
  if (aspectLineCount != kPageBreakLineCount) return;
  for (int i = 0; i < kPageFillLines; ++i) channel.printerBlankLine();
  channel.printerLine(kContinuedTitle);
  text::FixedString<kContinuedTitle.size()> dashes;
  dashes.append(kContinuedTitle.size(), '-');
  channel.printerLine(dashes.view());
  channel.printerLine({});
  channel.printerLine({});
  channel.printerLine(kAspectHeader);
  channel.printerLine({});
}

constexpr double kLastDegree = kLastSeparationDegree;
constexpr unsigned kEverySearchedRow = ((1U << kSearchedAspectRows) - 1U) << 1U;

// Appends a piece of at most Width bytes by copying Width bytes from its
// storage, which holds that many; the line then goes on after its length.
template <std::size_t Width>
void putPiece(char* out, std::size_t& used, const char* from, std::size_t length) noexcept {
  std::memcpy(out + used, from, Width);
  used += length;
}

template <std::size_t Width>
void putPiece(char* out, std::size_t& used, const text::FixedString<Width>& piece) noexcept {
  putPiece<Width>(out, used, piece.view().data(), piece.size());
}

// The aspect line written into `line`. The pieces are put together with
// copies of fixed size and reach the line in one copy.
void fillAspectLine(channel::ReportLine& line, const FoundAspect& found,
                    const text::BodyTable& bodies, const AspectTable& rows) noexcept {
  const text::AngleLongText separation = text::plainAngleText(found.separation);
  const text::AngleLongText deviation = text::plainAngleText(found.deviation);
  // in plain mode: degrees in characters 1 to 3, minutes in 5 and 6
  constexpr std::size_t kSeparationWidth = 6;
  constexpr std::size_t kDeviationWidth = 4;
  const std::string_view separationShown = separation.view().substr(0, kSeparationWidth);
  const std::string_view deviationShown = deviation.view().substr(2, kDeviationWidth);
  static_assert(text::AngleLongText::capacity() >= 2 + kDeviationWidth);

  constexpr std::string_view kAnd = " and ";
  constexpr std::string_view kBeforeRow = "    ";
  constexpr std::string_view kBeforeSeparation = "        ";
  constexpr std::string_view kBeforeDeviation = "    ";
  std::array<char, 10 + kAnd.size() + 10 + kBeforeRow.size() + kAspectNameWidth +
                       kBeforeSeparation.size() + kSeparationWidth + kBeforeDeviation.size() +
                       kDeviationWidth>
      out;
  std::size_t used = 0;
  putPiece(out.data(), used, aspectEntryName(found.first, bodies));
  putPiece<kAnd.size()>(out.data(), used, kAnd.data(), kAnd.size());
  putPiece(out.data(), used, aspectEntryName(found.second, bodies));
  putPiece<kBeforeRow.size()>(out.data(), used, kBeforeRow.data(), kBeforeRow.size());
  putPiece(out.data(), used, aspectRowName(rows[static_cast<std::size_t>(found.row)].view()));
  putPiece<kBeforeSeparation.size()>(out.data(), used, kBeforeSeparation.data(),
                                     kBeforeSeparation.size());
  putPiece<kSeparationWidth>(out.data(), used, separationShown.data(), separationShown.size());
  putPiece<kBeforeDeviation.size()>(out.data(), used, kBeforeDeviation.data(),
                                    kBeforeDeviation.size());
  putPiece<kDeviationWidth>(out.data(), used, deviationShown.data(), deviationShown.size());
  line.assign({out.data(), used});
}

}  // namespace

double aspectEntryLongitude(int entry, const ephemeris::Longitudes& longitude,
                            double midheavenCusp) noexcept {
  if (entry == kMidheavenEntry) return midheavenCusp;
  return longitude[static_cast<std::size_t>(kEntryBody[static_cast<std::size_t>(entry)])];
}

text::FixedString<10> aspectEntryName(int entry, const text::BodyTable& bodies) noexcept {
  if (entry == kMidheavenEntry) return kMidheavenName;
  return bodies[static_cast<std::size_t>(kEntryBody[static_cast<std::size_t>(entry)])];
}

AspectSearch prepareAspectSearch(const AspectTable& rows) noexcept {
  AspectSearch search;
  for (int r = 1; r <= kSearchedAspectRows; ++r) {
    const AspectRow row = parseAspectRow(rows[static_cast<std::size_t>(r)].view());
    search.row[static_cast<std::size_t>(r)] = row;
    // no separation is strictly within an orb of 0, nor near an angle that is no number
    if (!(row.orb > 0.0) || !std::isfinite(row.angle) || !std::isfinite(row.orb)) continue;
    const double low = std::max(0.0, std::floor(row.angle - row.orb));
    const double high = std::min(kLastDegree, std::floor(row.angle + row.orb));
    for (double degree = low; degree <= high; degree += 1.0) {
      search.rowsByDegree[static_cast<std::size_t>(degree)] |= static_cast<std::uint16_t>(1U << r);
    }
  }
  return search;
}

FoundAspects findAspects(const ephemeris::Longitudes& longitude, double midheavenCusp,
                         const AspectTable& rows) noexcept {
  return findAspects(longitude, midheavenCusp, prepareAspectSearch(rows));
}

FoundAspects findAspects(const ephemeris::Longitudes& longitude, double midheavenCusp,
                         const AspectSearch& search) noexcept {
  std::array<double, kAspectEntryCount + 1> point{};
  for (int i = 1; i <= kAspectEntryCount; ++i) {
    point[static_cast<std::size_t>(i)] = aspectEntryLongitude(i, longitude, midheavenCusp);
  }

  FoundAspects found;
  for (int i = 1; i < kAspectEntryCount; ++i) {
    const double a = point[static_cast<std::size_t>(i)];
    for (int j = i + 1; j <= kAspectEntryCount; ++j) {
      const double b = point[static_cast<std::size_t>(j)];
      // separation of the two points, 0 to 180 degrees
      double d = std::fabs(a - b);
      if (d > 180.0) d = 360.0 - d;
      // only the rows whose orb reaches the separation's degree can match;
      // a separation outside 0 to 180 (no longitude) is judged by every row
      const unsigned rowsToJudge =
          d >= 0.0 && d <= kLastDegree
              ? search.rowsByDegree[static_cast<std::size_t>(static_cast<int>(d))]
              : kEverySearchedRow;
      for (unsigned left = rowsToJudge; left != 0U; left &= left - 1U) {
        const int r = std::countr_zero(left);  // in table order
        const AspectRow& row = search.row[static_cast<std::size_t>(r)];
        const double e = std::fabs(d - row.angle);
        if (!(e < row.orb)) continue;
        if (found.count == kMaxAspects) {
          found.truncated = true;
          continue;
        }
        found.aspect[static_cast<std::size_t>(found.count++)] = FoundAspect{i, j, r, d, e};
      }
    }
  }
  return found;
}

channel::ReportLine aspectLine(const FoundAspect& found, const text::BodyTable& bodies,
                               const AspectTable& rows) noexcept {
  channel::ReportLine line;
  fillAspectLine(line, found, bodies, rows);
  return line;
}

int listAspects(const FoundAspects& found, const text::BodyTable& bodies, const AspectTable& rows,
                channel::Channel& channel) {
  int aspectLineCount = 1;
  channel.emitTitle("Aspects");
  channel.emitBlankLine();
  channel.emitLine(kAspectHeader);
  channel.emitBlankLine();
  for (int k = 0; k < found.count; ++k) {
    beforeAspectLine(aspectLineCount, channel);
    fillAspectLine(channel.line(), found.aspect[static_cast<std::size_t>(k)], bodies, rows);
    channel.emitLine();
  }
  return aspectLineCount;
}

}  // namespace velorin::analysis
