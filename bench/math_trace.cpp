/*
 * Writes recorded maths calls as text blocks, one per chart, and reads them back into the same
 * structures. Both directions go through the function name table, whose positions index the
 * argument lists. Calls are grouped by function, so the order between different functions is not
 * kept.
 */
#include "math_trace.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>

namespace velorin::bench {

namespace {

[[nodiscard]] std::string hexFloat(double x) {
  char buffer[40];
  // A finite double keeps its exact value in this form, so strtod in readTrace restores it.
  std::snprintf(buffer, sizeof buffer, "%a", x);
  return buffer;
}

[[nodiscard]] int functionIndex(const std::string& name) {
  for (std::size_t i = 0; i < kMathFunctionCount; ++i) {
    if (name == kMathFunctionNames[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::size_t ChartCalls::totalCalls() const noexcept {
  std::size_t total = 0;
  for (std::size_t i = 0; i < kMathFunctionCount; ++i)
    total += callCount(static_cast<MathFunction>(i));
  return total;
}

void writeTrace(std::ostream& out, const std::vector<ChartCalls>& charts) {
  for (const ChartCalls& chart : charts) {
    out << (chart.fresh ? "fresh " : "chart ") << chart.houseSystem << ' ' << chart.recordIndex
        << '\n';
    for (std::size_t f = 0; f < kMathFunctionCount; ++f) {
      const auto& args = chart.arguments[f];
      const std::size_t step = argumentCount(static_cast<MathFunction>(f));
      // Stops before an incomplete pair: five values with step 2 write indices 0 to 3 and leave
      // out the last.
      for (std::size_t i = 0; i + step <= args.size(); i += step) {
        out << kMathFunctionNames[f] << ' ' << hexFloat(args[i]);
        if (step == 2) out << ' ' << hexFloat(args[i + 1]);
        out << '\n';
      }
    }
    out << "end\n";
  }
}

std::vector<ChartCalls> readTrace(const std::string& path) {
  std::vector<ChartCalls> charts;
  std::ifstream in(path);
  std::string line;
  ChartCalls current;
  bool open = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string word;
    fields >> word;
    if (word == "chart" || word == "fresh") {
      current = ChartCalls{};
      current.fresh = word == "fresh";
      fields >> current.houseSystem >> current.recordIndex;
      open = true;
    } else if (word == "end") {
      // A chart cut off by a new heading or the end of the file is dropped.
      if (open) charts.push_back(std::move(current));
      open = false;
    } else if (const int f = functionIndex(word); f >= 0 && open) {
      std::string x;
      std::string y;
      // Taken as words because stream extraction of doubles is unreliable for hexadecimal floats;
      // a missing word converts to 0, which keeps pairs aligned.
      fields >> x >> y;
      auto& args = current.arguments[static_cast<std::size_t>(f)];
      args.push_back(std::strtod(x.c_str(), nullptr));
      if (argumentCount(static_cast<MathFunction>(f)) == 2)
        args.push_back(std::strtod(y.c_str(), nullptr));
    }
  }
  return charts;
}

}  // namespace velorin::bench
