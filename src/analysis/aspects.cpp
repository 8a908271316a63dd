#include "analysis/aspects.hpp"

#include <cmath>
#include <cstddef>
#include <optional>

#include "entry/number_text.hpp"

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
constexpr int kPageFillLines = 20;
constexpr std::string_view kContinuedTitle = "Aspects (continued)";

[[nodiscard]] double rowNumber(std::string_view row, std::size_t from, std::size_t count) noexcept {
  if (row.size() <= from) return 0.0;
  const std::optional<double> value = entry::textToNumber(row.substr(from, count));
  return value.value_or(0.0);
}

// The paging step before each aspect line.
void beforeAspectLine(int& aspectLineCount, report::Channel& channel) {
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
  report::FixedString<kContinuedTitle.size()> dashes;
  dashes.append(kContinuedTitle.size(), '-');
  channel.printerLine(dashes.view());
  channel.printerLine({});
  channel.printerLine({});
  channel.printerLine(kAspectHeader);
  channel.printerLine({});
}

}  // namespace

AspectRow parseAspectRow(std::string_view row) noexcept {
  AspectRow parsed;
  parsed.name.assign(row.substr(0, 12));
  parsed.name.append(12 - parsed.name.size(), ' ');
  parsed.orb = rowNumber(row, 12, 1);
  parsed.angle = rowNumber(row, 13, 3);
  return parsed;
}

double aspectEntryLongitude(int entry, const ephemeris::Longitudes& longitude,
                            double midheavenCusp) noexcept {
  if (entry == kMidheavenEntry) return midheavenCusp;
  return longitude[static_cast<std::size_t>(kEntryBody[static_cast<std::size_t>(entry)])];
}

report::FixedString<10> aspectEntryName(int entry, const report::BodyTable& bodies) noexcept {
  if (entry == kMidheavenEntry) return kMidheavenName;
  return bodies[static_cast<std::size_t>(kEntryBody[static_cast<std::size_t>(entry)])];
}

FoundAspects findAspects(const ephemeris::Longitudes& longitude, double midheavenCusp,
                         const AspectTable& rows) noexcept {
  std::array<AspectRow, kSearchedAspectRows + 1> parsed{};
  for (int r = 1; r <= kSearchedAspectRows; ++r) {
    parsed[static_cast<std::size_t>(r)] = parseAspectRow(rows[static_cast<std::size_t>(r)].view());
  }

  FoundAspects found;
  for (int i = 1; i < kAspectEntryCount; ++i) {
    const double a = aspectEntryLongitude(i, longitude, midheavenCusp);
    for (int j = i + 1; j <= kAspectEntryCount; ++j) {
      const double b = aspectEntryLongitude(j, longitude, midheavenCusp);
      // separation of the two points, 0 to 180 degrees
      double d = std::fabs(a - b);
      if (d > 180.0) d = 360.0 - d;
      for (int r = 1; r <= kSearchedAspectRows; ++r) {
        const AspectRow& row = parsed[static_cast<std::size_t>(r)];
        const double e = std::fabs(d - row.angle);
        if (e < row.orb && found.count < kMaxAspects) {
          found.aspect[static_cast<std::size_t>(found.count++)] = FoundAspect{i, j, r, d, e};
        }
      }
    }
  }
  return found;
}

report::ReportLine aspectLine(const FoundAspect& found, const report::BodyTable& bodies,
                              const AspectTable& rows, const report::SignTable& signs) noexcept {
  const report::AngleLongText separation =
      report::angleToText(found.separation, report::AngleMode::plain, signs).longText;
  const report::AngleLongText deviation =
      report::angleToText(found.deviation, report::AngleMode::plain, signs).longText;
  report::ReportLine line;
  line += aspectEntryName(found.first, bodies);
  line += " and ";
  line += aspectEntryName(found.second, bodies);
  line += "    ";
  line += parseAspectRow(rows[static_cast<std::size_t>(found.row)].view()).name;
  line += "        ";
  line += separation.view().substr(0, 6);
  line += "    ";
  line += deviation.view().substr(2, 4);
  return line;
}

int listAspects(const FoundAspects& found, const report::BodyTable& bodies, const AspectTable& rows,
                const report::SignTable& signs, report::Channel& channel) {
  int aspectLineCount = 1;
  channel.emitTitle("Aspects");
  channel.emitBlankLine();
  channel.emitLine(kAspectHeader);
  channel.emitBlankLine();
  for (int k = 0; k < found.count; ++k) {
    const report::ReportLine line =
        aspectLine(found.aspect[static_cast<std::size_t>(k)], bodies, rows, signs);
    beforeAspectLine(aspectLineCount, channel);
    channel.emitLine(line.view());
  }
  return aspectLineCount;
}

}  // namespace velorin::analysis
