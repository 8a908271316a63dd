#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// The maths calls of one chart as the counting build recorded them: for each
// function, every argument in call order. The mathFloor benchmark makes the
// same calls on the same arguments.
namespace velorin::bench {

// The functions that make up the floor of a chart.
enum class MathFunction : std::size_t { sin, cos, tan, atan, sqrt, pow };
inline constexpr std::size_t kFloorFunctionCount = 6;
inline constexpr std::array<const char*, kFloorFunctionCount> kFloorFunctionNames = {
    "sin", "cos", "tan", "atan", "sqrt", "pow"};

struct ChartCalls {
  int houseSystem = 0;
  std::size_t recordIndex = 0;
  // Arguments per function; pow holds base and exponent in turn.
  std::array<std::vector<double>, kFloorFunctionCount> arguments;

  [[nodiscard]] std::size_t callCount(MathFunction f) const noexcept {
    const auto& a = arguments[static_cast<std::size_t>(f)];
    return f == MathFunction::pow ? a.size() / 2 : a.size();
  }
  [[nodiscard]] std::size_t totalCalls() const noexcept;
};

// Text form, one line per call with the arguments as exact hexadecimal floats:
//   chart <houseSystem> <recordIndex>
//   <function> <x> [<y>]
//   end
void writeTrace(std::ostream& out, const std::vector<ChartCalls>& charts);
// Empty when the file cannot be read or holds no chart.
[[nodiscard]] std::vector<ChartCalls> readTrace(const std::string& path);

}  // namespace velorin::bench
