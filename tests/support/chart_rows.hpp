#pragma once

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "maths/angle_math.hpp"
#include "timescale/time_scale.hpp"

// The rows of the reference charts (tests/data/charts.csv): the birth data as
// typed and the values of every computed quantity, by column name.
namespace velorin::support {

struct ChartRow {
  int line = 0;  // line in the file, for the trace
  std::map<std::string, std::string> cells;

  [[nodiscard]] const std::string& text(const std::string& column) const {
    return cells.at(column);
  }
  [[nodiscard]] double number(const std::string& column) const {
    return std::strtod(cells.at(column).c_str(), nullptr);
  }
  // For SCOPED_TRACE: where the row is and its typed answers.
  [[nodiscard]] std::string trace() const {
    return "charts.csv line " + std::to_string(line) + ": " + text("date") + " " + text("time") +
           " zone " + text("zone") + " dst " + text("dst") + " lon " + text("lon") + " lat " +
           text("lat");
  }

  // The converted form answers: date, time, zone and daylight saving.
  [[nodiscard]] timescale::TimeScale timeScale() const {
    const std::string& date = text("date");
    const timescale::BirthInstant birth{std::strtod(date.substr(0, 2).c_str(), nullptr),
                                        std::strtod(date.substr(3, 2).c_str(), nullptr),
                                        std::strtod(date.substr(6, 4).c_str(), nullptr),
                                        maths::hhmmToHours(number("time")),
                                        maths::hhmmToHours(number("zone")),
                                        maths::hhmmToHours(number("dst"))};
    return timescale::computeTimeScale(birth);
  }
  [[nodiscard]] double longitudeEast() const { return maths::hhmmToHours(number("lon")); }
  [[nodiscard]] double latitudeNorth() const {
    return maths::degToRad(maths::hhmmToHours(number("lat")));
  }
};

// The fields of one line; a carriage return before the line end is dropped.
inline std::vector<std::string> splitCsvLine(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  std::stringstream in(line);
  std::string field;
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

inline std::vector<ChartRow> loadChartRows() {
  std::ifstream in(std::string(VELORIN_TEST_DATA_DIR) + "/charts.csv");
  if (!in) throw std::runtime_error("charts.csv not found");
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = splitCsvLine(line);
  std::vector<ChartRow> rows;
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    const std::vector<std::string> fields = splitCsvLine(line);
    ChartRow row;
    row.line = number;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i)
      row.cells[header[i]] = fields[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

// The row of a birth date and time as typed, if there is one.
inline std::optional<ChartRow> findChartRow(const std::string& date, const std::string& time) {
  for (ChartRow& row : loadChartRows()) {
    if (row.text("date") == date && row.text("time") == time) return std::move(row);
  }
  return std::nullopt;
}

// The signed difference a - b of two longitudes, degrees in [-180, 180); kept
// apart from the reductions of the code under test.
inline double longitudeDifference(double a, double b) {
  return std::fmod(std::fmod(a - b, 360.0) + 540.0, 360.0) - 180.0;
}

}  // namespace velorin::support
