// Counts the maths calls of one chart per house system. Linked with the
// linker's --wrap for each function, so every call from the chart libraries
// comes through the recording wrappers below. Built twice: against the
// libraries as built (the calls that reach the maths library, after sqrt and
// floor became instructions and a sine and cosine of one angle one sincos:
// the trace that mathFloor replays, with the calls of the fresh births that
// mathFloorFresh replays), and against copies of the libraries
// compiled without builtins (every call as the source writes it, for the
// table only).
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
using velorin::bench::kMathFunctionCount;
using velorin::bench::MathFunction;

// True only while a chart is being computed, so maths calls made while building the harness,
// drawing births or printing stay out of the counts.
bool gRecording = false;
// The calls of the chart in progress; main clears it before each chart and copies it out
// afterwards.
ChartCalls gCalls;

// Arguments are kept per function in call order; the order between different functions is not
// kept.
void record(MathFunction f, double x) {
  if (gRecording) gCalls.arguments[static_cast<std::size_t>(f)].push_back(x);
}
// Both arguments go side by side into one list, so a call takes two entries and the replay steps
// through them in pairs.
void record(MathFunction f, double x, double y) {
  if (!gRecording) return;
  auto& args = gCalls.arguments[static_cast<std::size_t>(f)];
  args.push_back(x);
  args.push_back(y);
}

}  // namespace

extern "C" {
// With --wrap=sin the linker sends calls of sin to __wrap_sin and resolves __real_sin to the
// library's own sin. A wrapper that called sin by its plain name would come back to itself. C
// linkage keeps the names exactly as the linker expects them.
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
double __real_frexp(double, int*);
double __real_ldexp(double, int);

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
// The order is that of the call, y first, because the replay hands the pair back to atan2 as
// stored.
double __wrap_atan2(double y, double x) {
  record(MathFunction::atan2, y, x);
  return __real_atan2(y, x);
}
double __wrap_asin(double x) {
  record(MathFunction::asin, x);
  return __real_asin(x);
}
double __wrap_acos(double x) {
  record(MathFunction::acos, x);
  return __real_acos(x);
}
double __wrap_floor(double x) {
  record(MathFunction::floor, x);
  return __real_floor(x);
}
double __wrap_ceil(double x) {
  record(MathFunction::ceil, x);
  return __real_ceil(x);
}
double __wrap_fmod(double x, double y) {
  record(MathFunction::fmod, x, y);
  return __real_fmod(x, y);
}
double __wrap_exp(double x) {
  record(MathFunction::exp, x);
  return __real_exp(x);
}
double __wrap_log(double x) {
  record(MathFunction::log, x);
  return __real_log(x);
}
// One call is recorded under sincos, not one each under sin and cos. The two pointers are outputs,
// so only the angle is kept.
void __wrap_sincos(double x, double* s, double* c) {
  record(MathFunction::sincos, x);
  __real_sincos(x, s, c);
}
double __wrap_frexp(double x, int* exponent) {
  record(MathFunction::frexp, x);
  return __real_frexp(x, exponent);
}
// The exponent is an input here, unlike in frexp, and is stored as a double to fit the list; the
// replay casts it back to int.
double __wrap_ldexp(double x, int exponent) {
  record(MathFunction::ldexp, x, static_cast<double>(exponent));
  return __real_ldexp(x, exponent);
}
}

// Computes the charts of each house system while recording, then prints the table unless --quiet
// is given and writes the trace if --trace names a file. Returns 2 for bad arguments and 1 when
// the trace cannot be written.
int main(int argc, char** argv) {
  const char* tracePath = nullptr;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    // A --trace with no file name after it falls through to the usage message.
    if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
      tracePath = argv[++i];
    } else if (std::strcmp(argv[i], "--quiet") == 0) {
      quiet = true;
    } else {
      std::fprintf(stderr, "usage: %s [--trace FILE] [--quiet]\n", argv[0]);
      return 2;
    }
  }

  // One table line per house system. mean and total hold sums until the loop over the fixed
  // records is done, and are then divided by the number of records.
  struct Row {
    const char* system;
    std::array<double, kMathFunctionCount> mean{};
    double total = 0;
    // Starts at the largest value so that the first chart's total replaces it.
    std::size_t min = SIZE_MAX;
    std::size_t max = 0;
  };
  std::vector<Row> rows;
  std::vector<ChartCalls> all;
  for (const velorin::houses::HouseSystem system : velorin::bench::kHouseSystems) {
    velorin::bench::ChartHarness harness(system, velorin::entry::kPrintMode);
    // the fresh births as chartFresh draws them, for the trace only
    velorin::bench::BirthDraw draw(velorin::bench::kFreshSeed);
    // The draw starts again from kFreshSeed for each system, so record i is the birth chartFresh
    // gets on its call i, counting from 0.
    for (std::size_t i = 0; i < velorin::bench::kFreshBirths; ++i) {
      const velorin::entry::BirthRecord record = draw.next(system, velorin::entry::kPrintMode);
      velorin::chart::ChartState chart;
      // Without this reset the lists would go on growing from chart to chart.
      gCalls = ChartCalls{};
      gCalls.houseSystem = static_cast<int>(system);
      gCalls.recordIndex = i;
      gCalls.fresh = true;
      gRecording = true;
      harness.compute(record, chart);
      gRecording = false;
      all.push_back(gCalls);
    }
    Row row;
    row.system = velorin::bench::houseSystemName(system);
    for (std::size_t i = 0; i < harness.size(); ++i) {
      velorin::chart::ChartState chart;
      // Also drops the fresh mark left by the loop above, which would otherwise put the fixed
      // records among the fresh births.
      gCalls = ChartCalls{};
      gCalls.houseSystem = static_cast<int>(system);
      gCalls.recordIndex = i;
      gRecording = true;
      harness.compute(i, chart);
      gRecording = false;
      for (std::size_t f = 0; f < kMathFunctionCount; ++f)
        row.mean[f] += static_cast<double>(gCalls.callCount(static_cast<MathFunction>(f)));
      const std::size_t total = gCalls.totalCalls();
      // Totals of 900, 1100 and 1000 calls would leave min 900, max 1100 and, after the division,
      // a mean of 1000.
      row.min = total < row.min ? total : row.min;
      row.max = total > row.max ? total : row.max;
      row.total += static_cast<double>(total);
      all.push_back(gCalls);
    }
    const double n = static_cast<double>(harness.size());
    for (double& m : row.mean) m /= n;
    row.total /= n;
    rows.push_back(row);
  }

  if (!quiet) {
    // The functions some chart calls, in the order of the trace.
    std::vector<std::size_t> shown;
    for (std::size_t f = 0; f < kMathFunctionCount; ++f) {
      bool called = false;
      // One call in one chart of one system is enough to give the function a column; systems that
      // never call it show 0.0 there.
      for (const Row& row : rows) called = called || row.mean[f] > 0;
      if (called) shown.push_back(f);
    }
    // The header and the rows below use the same field widths, so the two sets of formats must
    // change together.
    std::printf("%-9s", "system");
    for (const std::size_t f : shown) std::printf(" %6s", velorin::bench::kMathFunctionNames[f]);
    std::printf(" %7s %7s %7s\n", "total", "min", "max");
    for (const Row& row : rows) {
      std::printf("%-9s", row.system);
      for (const std::size_t f : shown) std::printf(" %6.1f", row.mean[f]);
      std::printf(" %7.1f %7zu %7zu\n", row.total, row.min, row.max);
    }
  }
  if (tracePath != nullptr) {
    std::ofstream out(tracePath);
    velorin::bench::writeTrace(out, all);
    // One check covers both a file that did not open and a write that failed, since either leaves
    // the stream in a failed state.
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", tracePath);
      return 1;
    }
  }
  return 0;
}
