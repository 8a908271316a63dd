#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

// The maths calls of one chart as a counting build recorded them: for each
// function, every argument in call order. The mathFloor benchmark makes the
// same calls on the same arguments.
namespace velorin::bench {

// Every maths function the program's libraries call. sincos is the sine and
// cosine of one angle that the compiler fused into one call; frexp and ldexp
// take a real apart and put it together in the number texts.
enum class MathFunction : std::size_t {
  sin,
  cos,
  tan,
  atan,
  sqrt,
  pow,
  atan2,
  asin,
  acos,
  floor,
  ceil,
  fmod,
  exp,
  log,
  sincos,
  frexp,
  ldexp
};
inline constexpr std::size_t kMathFunctionCount = 17;
inline constexpr std::array<const char*, kMathFunctionCount> kMathFunctionNames = {
    "sin",   "cos",  "tan",  "atan", "sqrt", "pow",    "atan2", "asin", "acos",
    "floor", "ceil", "fmod", "exp",  "log",  "sincos", "frexp", "ldexp"};

// Arguments a call records: two for pow, atan2, fmod and ldexp (its exponent
// as a real), one for the others.
[[nodiscard]] constexpr std::size_t argumentCount(MathFunction f) noexcept {
  return f == MathFunction::pow || f == MathFunction::atan2 || f == MathFunction::fmod ||
                 f == MathFunction::ldexp
             ? 2
             : 1;
}

struct ChartCalls {
  int houseSystem = 0;
  std::size_t recordIndex = 0;  // of the fixed births, or of the fresh ones drawn
  bool fresh = false;           // a fresh birth's calls
  // Arguments per function, the two of a call in turn.
  std::array<std::vector<double>, kMathFunctionCount> arguments;

  [[nodiscard]] std::size_t callCount(MathFunction f) const noexcept {
    return arguments[static_cast<std::size_t>(f)].size() / argumentCount(f);
  }
  [[nodiscard]] std::size_t totalCalls() const noexcept;
};

// Text form, one line per call with the arguments as exact hexadecimal floats
// ("fresh" in place of "chart" for a fresh birth):
//   chart <houseSystem> <recordIndex>
//   <function> <x> [<y>]
//   end
void writeTrace(std::ostream& out, const std::vector<ChartCalls>& charts);
// Empty when the file cannot be read or holds no chart.
[[nodiscard]] std::vector<ChartCalls> readTrace(const std::string& path);

}  // namespace velorin::bench
