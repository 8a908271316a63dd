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
  std::snprintf(buffer, sizeof buffer, "%a", x);
  return buffer;
}

[[nodiscard]] int functionIndex(const std::string& name) {
  for (std::size_t i = 0; i < kFloorFunctionCount; ++i) {
    if (name == kFloorFunctionNames[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::size_t ChartCalls::totalCalls() const noexcept {
  std::size_t total = 0;
  for (std::size_t i = 0; i < kFloorFunctionCount; ++i)
    total += callCount(static_cast<MathFunction>(i));
  return total;
}

void writeTrace(std::ostream& out, const std::vector<ChartCalls>& charts) {
  for (const ChartCalls& chart : charts) {
    out << "chart " << chart.houseSystem << ' ' << chart.recordIndex << '\n';
    for (std::size_t f = 0; f < kFloorFunctionCount; ++f) {
      const auto& args = chart.arguments[f];
      const std::size_t step = f == static_cast<std::size_t>(MathFunction::pow) ? 2 : 1;
      for (std::size_t i = 0; i + step <= args.size(); i += step) {
        out << kFloorFunctionNames[f] << ' ' << hexFloat(args[i]);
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
    if (word == "chart") {
      current = ChartCalls{};
      fields >> current.houseSystem >> current.recordIndex;
      open = true;
    } else if (word == "end") {
      if (open) charts.push_back(std::move(current));
      open = false;
    } else if (const int f = functionIndex(word); f >= 0 && open) {
      std::string x;
      std::string y;
      fields >> x >> y;
      auto& args = current.arguments[static_cast<std::size_t>(f)];
      args.push_back(std::strtod(x.c_str(), nullptr));
      if (f == static_cast<int>(MathFunction::pow)) args.push_back(std::strtod(y.c_str(), nullptr));
    }
  }
  return charts;
}

}  // namespace velorin::bench
