// Counts the maths calls of one chart per house system. Linked with the
// linker's --wrap for each function, so every call from the chart libraries
// comes through the counting wrappers below. Built twice: against copies of
// the chart libraries compiled without builtins (every call of the source,
// sqrt included: the floor of the chart), and against the libraries as built
// (the calls that really reach the maths library, after inlining and sincos
// fusion).
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "birth_data.hpp"
#include "chart_harness.hpp"
#include "math_trace.hpp"

namespace {

using velorin::bench::ChartCalls;
using velorin::bench::MathFunction;

// Functions counted beyond the floor's six, for the table only.
enum Other : std::size_t {
  kAtan2,
  kAsin,
  kAcos,
  kFloor,
  kCeil,
  kFmod,
  kExp,
  kLog,
  kSincos,
  kOtherCount
};
constexpr std::array<const char*, kOtherCount> kOtherNames = {
    "atan2", "asin", "acos", "floor", "ceil", "fmod", "exp", "log", "sincos"};

bool gRecording = false;
ChartCalls gCalls;
std::array<std::size_t, kOtherCount> gOther{};

void record(MathFunction f, double x) {
  if (gRecording) gCalls.arguments[static_cast<std::size_t>(f)].push_back(x);
}
void record(MathFunction f, double x, double y) {
  if (!gRecording) return;
  auto& args = gCalls.arguments[static_cast<std::size_t>(f)];
  args.push_back(x);
  args.push_back(y);
}
void count(Other f) {
  if (gRecording) ++gOther[f];
}

}  // namespace

extern "C" {
double __real_sin(double);
double __real_cos(double);
double __real_tan(double);
double __real_atan(double);
double __real_sqrt(double);
double __real_pow(double, double);
double __real_atan2(double, double);
double __real_asin(double);
double __real_acos(double);
double __real_floor(double);
double __real_ceil(double);
double __real_fmod(double, double);
double __real_exp(double);
double __real_log(double);
void __real_sincos(double, double*, double*);

double __wrap_sin(double x) {
  record(MathFunction::sin, x);
  return __real_sin(x);
}
double __wrap_cos(double x) {
  record(MathFunction::cos, x);
  return __real_cos(x);
}
double __wrap_tan(double x) {
  record(MathFunction::tan, x);
  return __real_tan(x);
}
double __wrap_atan(double x) {
  record(MathFunction::atan, x);
  return __real_atan(x);
}
double __wrap_sqrt(double x) {
  record(MathFunction::sqrt, x);
  return __real_sqrt(x);
}
double __wrap_pow(double x, double y) {
  record(MathFunction::pow, x, y);
  return __real_pow(x, y);
}
double __wrap_atan2(double y, double x) {
  count(kAtan2);
  return __real_atan2(y, x);
}
double __wrap_asin(double x) {
  count(kAsin);
  return __real_asin(x);
}
double __wrap_acos(double x) {
  count(kAcos);
  return __real_acos(x);
}
double __wrap_floor(double x) {
  count(kFloor);
  return __real_floor(x);
}
double __wrap_ceil(double x) {
  count(kCeil);
  return __real_ceil(x);
}
double __wrap_fmod(double x, double y) {
  count(kFmod);
  return __real_fmod(x, y);
}
double __wrap_exp(double x) {
  count(kExp);
  return __real_exp(x);
}
double __wrap_log(double x) {
  count(kLog);
  return __real_log(x);
}
// A sine and a cosine of one angle that the compiler fused count once, as sincos.
void __wrap_sincos(double x, double* s, double* c) {
  count(kSincos);
  __real_sincos(x, s, c);
}
}

int main(int argc, char** argv) {
  const char* tracePath = nullptr;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
      tracePath = argv[++i];
    } else if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
    } else {
      std::fprintf(stderr, "usage: %s [--trace FILE] [--quiet]\n", argv[0]);
      return 2;
    }
  }

  std::vector<ChartCalls> all;
  if (!quiet) {
    std::printf("%-9s", "system");
    for (const char* name : velorin::bench::kFloorFunctionNames) std::printf(" %6s", name);
    std::printf(" %7s %7s %7s", "total", "min", "max");
    for (const char* name : kOtherNames) std::printf(" %6s", name);
    std::printf("\n");
  }
  for (const velorin::houses::HouseSystem system : velorin::bench::kHouseSystems) {
    velorin::bench::ChartHarness harness(system, velorin::entry::kPrintMode);
    std::array<double, velorin::bench::kFloorFunctionCount> sums{};
    std::array<std::size_t, kOtherCount> otherSums{};
    std::size_t minTotal = SIZE_MAX;
    std::size_t maxTotal = 0;
    double totalSum = 0;
    for (std::size_t i = 0; i < harness.size(); ++i) {
      velorin::chart::ChartState chart;
      gCalls = ChartCalls{};
      gCalls.houseSystem = static_cast<int>(system);
      gCalls.recordIndex = i;
      gOther = {};
      gRecording = true;
      harness.compute(i, chart);
      gRecording = false;
      for (std::size_t f = 0; f < velorin::bench::kFloorFunctionCount; ++f) {
        sums[f] += static_cast<double>(gCalls.callCount(static_cast<MathFunction>(f)));
      }
      for (std::size_t f = 0; f < kOtherCount; ++f) otherSums[f] += gOther[f];
      const std::size_t total = gCalls.totalCalls();
      minTotal = total < minTotal ? total : minTotal;
      maxTotal = total > maxTotal ? total : maxTotal;
      totalSum += static_cast<double>(total);
      all.push_back(gCalls);
    }
    if (!quiet) {
      const double n = static_cast<double>(harness.size());
      std::printf("%-9s", velorin::bench::houseSystemName(system));
      for (const double s : sums) std::printf(" %6.1f", s / n);
      std::printf(" %7.1f %7zu %7zu", totalSum / n, minTotal, maxTotal);
      for (const std::size_t s : otherSums) std::printf(" %6.1f", static_cast<double>(s) / n);
      std::printf("\n");
    }
  }
  if (tracePath != nullptr) {
    std::ofstream out(tracePath);
    velorin::bench::writeTrace(out, all);
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", tracePath);
      return 1;
    }
  }
  return 0;
}
