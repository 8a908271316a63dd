/*
 * Reads a comma-separated table of reference charts and hands out its rows, whose cells are looked
 * up by column name. The table stores the header first and gives each row a pointer to it, so rows
 * are usable only while their table lives. A row converts its typed answers into the arguments of
 * the calculations, and the free functions supply sign names and a wrapped difference for
 * comparing results.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "maths/angle_math.hpp"
#include "text/text.hpp"
#include "timescale/time_scale.hpp"

// The reference charts of tests/data/charts.csv as typed on the form, with the
// design's own values by column name.
namespace velorin::houses::reference {

class ChartRow {
 public:
  ChartRow(const std::vector<std::string>* header, std::vector<std::string> cells)
      : header_(header), cells_(std::move(cells)) {}

  // A linear search through the header. A known column that this row is too short for makes at()
  // throw std::out_of_range.
  [[nodiscard]] const std::string& text(const std::string& column) const {
    for (std::size_t i = 0; i < header_->size(); ++i) {
      if ((*header_)[i] == column) return cells_.at(i);
    }
    // Static because a reference is returned, and ADD_FAILURE records the failure without leaving
    // the function.
    static const std::string kMissing;
    ADD_FAILURE() << "no column " << column;
    return kMissing;
  }
  [[nodiscard]] double value(const std::string& column) const {
    return std::strtod(text(column).c_str(), nullptr);
  }

  // The converted form answers: date, time, zone and daylight saving.
  [[nodiscard]] timescale::TimeScale timeScale() const {
    const std::string& date = text("date");
    // The date is cut at fixed positions, so it needs leading zeros: "22.06.2083" gives 22, 6 and
    // 2083.
    const timescale::BirthInstant birth{std::strtod(date.substr(0, 2).c_str(), nullptr),
                                        std::strtod(date.substr(3, 2).c_str(), nullptr),
                                        std::strtod(date.substr(6, 4).c_str(), nullptr),
                                        maths::hhmmToHours(value("time")),
                                        maths::hhmmToHours(value("zone")),
                                        maths::hhmmToHours(value("dst"))};
    return timescale::computeTimeScale(birth);
  }
  [[nodiscard]] double longitudeEast() const { return maths::hhmmToHours(value("lon")); }
  // In radians, unlike longitudeEast, which applies no such conversion.
  [[nodiscard]] double latitudeNorth() const {
    return maths::degToRad(maths::hhmmToHours(value("lat")));
  }
  // For SCOPED_TRACE: the typed answers.
  [[nodiscard]] std::string label() const {
    return text("date") + " " + text("time") + " zone " + text("zone") + " dst " + text("dst") +
           " lon " + text("lon") + " lat " + text("lat");
  }

 private:
  // Not owned: it points at the header_ of the ChartTable, and copies of a row share it.
  const std::vector<std::string>* header_;
  std::vector<std::string> cells_;
};

class ChartTable {
 public:
  ChartTable() {
    std::ifstream file(VELORIN_TEST_DATA_DIR "/charts.csv");
    std::string line;
    // A file that cannot be opened or is empty leaves the table without rows and raises no failure
    // here.
    if (!std::getline(file, line)) return;
    header_ = split(line);
    while (std::getline(file, line)) rows_.emplace_back(&header_, split(line));
  }
  // A copied table would hold rows that still point at the header of the source. Declaring this
  // also suppresses the implicit moves.
  ChartTable(const ChartTable&) = delete;
  ChartTable& operator=(const ChartTable&) = delete;

  [[nodiscard]] const std::vector<ChartRow>& rows() const { return rows_; }

 private:
  static std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    // An empty cell between commas is kept, but one after the last comma is dropped: "a,,b" gives
    // three cells and "a,b," two.
    for (std::string cell; std::getline(stream, cell, ',');) cells.push_back(cell);
    return cells;
  }

  std::vector<std::string> header_;
  std::vector<ChartRow> rows_;
};

inline text::SignTable signNames() {
  text::SignTable signs;
  const char* const kNames[] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                "Leo",         "Virgo",     "Libra",    "Scorpio",
                                "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
  // Names start at slot 1, to match an index of degrees / 30 + 1.
  for (std::size_t i = 0; i < 12; ++i) signs[i + 1] = text::FixedString<16>(kNames[i]);
  return signs;
}

// The signed difference a - b of two longitudes, degrees in [-180, 180).
inline double longitudeDifference(double a, double b) {
  // For 10 and 350: -340 + 180 = -160 reduces to 200, and less 180 gives 20. Exactly opposite
  // longitudes give -180.
  return maths::reduceModulo(a - b + 180.0, 360.0) - 180.0;
}

}  // namespace velorin::houses::reference
