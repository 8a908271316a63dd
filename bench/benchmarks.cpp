// The hot paths of the program, measured side by side in one run:
//   chart/<system>      a confirmed record to the complete chart state
//   chartFresh/<system> the same for a new birth drawn on every call
//   mathFloor/<system>  the maths library calls one such chart makes, alone
//   mathFloorFresh/<system> the same for the calls of fresh births
//   mathChain/<system>  the same calls one after the other (latency, not throughput)
//   report              screen and printer output of one chart (print mode)
//   cycle               one whole cycle on the virtual console, print mode
//   session/<n>         n cycles in one run of the program (allocations)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "birth_data.hpp"
#include "channel/channel.hpp"
#include "chart_harness.hpp"
#include "console/key.hpp"
#include "console/virtual_console.hpp"
#include "control/program.hpp"
#include "counting_printer.hpp"
#include "math_trace.hpp"
#include "places/resolver.hpp"
#include "report/closing_sections.hpp"
#include "report/report_driver.hpp"

#ifndef VELORIN_MATH_TRACE
#define VELORIN_MATH_TRACE "math_trace.txt"
#endif

namespace velorin::bench {

namespace {

using Clock = std::chrono::steady_clock;

const control::Settings kSettings{"Benchmark", "Computed with Velorin from its built-in tables"};

[[nodiscard]] double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void BM_Chart(benchmark::State& state, houses::HouseSystem system) {
  ChartHarness harness(system, entry::kPrintMode);
  chart::ChartState chart;
  std::size_t i = 0;
  const AllocationScope allocations;
  for (auto _ : state) {
    harness.compute(i, chart);
    benchmark::DoNotOptimize(chart);
    benchmark::ClobberMemory();
    if (++i == harness.size()) i = 0;
  }
  state.counters["allocs_per_chart"] =
      static_cast<double>(allocations.count()) / static_cast<double>(state.iterations());
}

// Births the fixed ones cannot stand for: the processor has seen none of them
// before, neither its data nor its branches. Only the chart itself is timed,
// not the drawing of the birth.
void BM_ChartFresh(benchmark::State& state, houses::HouseSystem system) {
  ChartHarness harness(system, entry::kPrintMode);
  BirthDraw draw(kFreshSeed);
  chart::ChartState chart;
  for (auto _ : state) {
    const entry::BirthRecord record = draw.next(system, entry::kPrintMode);
    const auto start = Clock::now();
    harness.compute(record, chart);
    benchmark::DoNotOptimize(chart);
    benchmark::ClobberMemory();
    state.SetIterationTime(seconds(start, Clock::now()));
  }
}

[[nodiscard]] const std::vector<ChartCalls>& traces() {
  static const std::vector<ChartCalls> all = [] {
    const char* path = std::getenv("VELORIN_MATH_TRACE");
    return readTrace(path != nullptr ? path : VELORIN_MATH_TRACE);
  }();
  return all;
}

// The address of a maths function as the compiler cannot see it: every
// replayed call is a real call into the maths library, as the chart's were,
// never an instruction or a fused call put in its place.
template <typename Function>
[[nodiscard]] Function opaque(Function f) noexcept {
  benchmark::DoNotOptimize(f);
  return f;
}

// The recorded calls of one function: `call` of the argument (and the
// second one of two-argument functions). Chained, each argument also takes
// the previous result times zero, which leaves the argument as it is (the
// results are finite) but makes the calls run one after the other, as a
// chain of dependent steps does in the chart.
template <bool kChained, typename Call>
void replayFunction(const ChartCalls& calls, MathFunction f, double& result, Call call) {
  const std::vector<double>& args = calls.arguments[static_cast<std::size_t>(f)];
  const std::size_t step = argumentCount(f);
  for (std::size_t k = 0; k + step <= args.size(); k += step) {
    const double x = kChained ? args[k] + result * 0.0 : args[k];
    const double r = call(x, step == 2 ? args[k + 1] : 0.0);
    result = kChained ? r : result + r;
  }
}

// Every recorded call of one chart, function by function.
template <bool kChained>
[[nodiscard]] double replay(const ChartCalls& calls) {
  using Unary = double (*)(double);
  using Binary = double (*)(double, double);
  double result = 0;
  const auto unary = [&](MathFunction f, Unary function) {
    const Unary g = opaque(function);
    replayFunction<kChained>(calls, f, result, [g](double x, double) { return g(x); });
  };
  const auto binary = [&](MathFunction f, Binary function) {
    const Binary g = opaque(function);
    replayFunction<kChained>(calls, f, result, [g](double x, double y) { return g(x, y); });
  };
  unary(MathFunction::sin, &::sin);
  unary(MathFunction::cos, &::cos);
  unary(MathFunction::tan, &::tan);
  unary(MathFunction::atan, &::atan);
  unary(MathFunction::sqrt, &::sqrt);
  binary(MathFunction::pow, &::pow);
  binary(MathFunction::atan2, &::atan2);
  unary(MathFunction::asin, &::asin);
  unary(MathFunction::acos, &::acos);
  unary(MathFunction::floor, &::floor);
  unary(MathFunction::ceil, &::ceil);
  binary(MathFunction::fmod, &::fmod);
  unary(MathFunction::exp, &::exp);
  unary(MathFunction::log, &::log);
  const auto sincos = opaque(&::sincos);
  replayFunction<kChained>(calls, MathFunction::sincos, result, [sincos](double x, double) {
    double s = 0;
    double c = 0;
    sincos(x, &s, &c);
    return s + c;
  });
  const auto frexp = opaque(static_cast<double (*)(double, int*)>(&::frexp));
  replayFunction<kChained>(calls, MathFunction::frexp, result, [frexp](double x, double) {
    int exponent = 0;
    return frexp(x, &exponent) + exponent;
  });
  const auto ldexp = opaque(static_cast<double (*)(double, int)>(&::ldexp));
  replayFunction<kChained>(calls, MathFunction::ldexp, result,
                           [ldexp](double x, double y) { return ldexp(x, static_cast<int>(y)); });
  return result;
}

[[nodiscard]] std::vector<const ChartCalls*> tracesOf(houses::HouseSystem system, bool fresh) {
  std::vector<const ChartCalls*> charts;
  for (const ChartCalls& c : traces()) {
    if (c.houseSystem == static_cast<int>(system) && c.fresh == fresh) charts.push_back(&c);
  }
  return charts;
}

template <double (*Replay)(const ChartCalls&), bool kFresh = false>
void replayCalls(benchmark::State& state, houses::HouseSystem system) {
  const std::vector<const ChartCalls*> charts = tracesOf(system, kFresh);
  if (charts.empty()) {
    state.SkipWithError("no maths trace: run velorin_libm_count --trace first");
    return;
  }
  double calls = 0;
  for (const ChartCalls* c : charts) calls += static_cast<double>(c->totalCalls());
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Replay(*charts[i]));
    if (++i == charts.size()) i = 0;
  }
  state.counters["calls_per_chart"] = calls / static_cast<double>(charts.size());
}

void BM_MathFloor(benchmark::State& state, houses::HouseSystem system) {
  replayCalls<replay<false>>(state, system);
}
void BM_MathChain(benchmark::State& state, houses::HouseSystem system) {
  replayCalls<replay<true>>(state, system);
}
// The floor of chartFresh: the calls of fresh births, which the processor
// cannot learn from a few charts repeated, as the fixed floor's.
void BM_MathFloorFresh(benchmark::State& state, houses::HouseSystem system) {
  replayCalls<replay<false>, true>(state, system);
}

void BM_Report(benchmark::State& state) {
  ChartHarness harness(houses::HouseSystem::placidus, entry::kPrintMode);
  std::vector<chart::ChartState> charts(harness.size());
  for (std::size_t k = 0; k < harness.size(); ++k) harness.compute(k, charts[k]);
  std::size_t i = 0;
  std::uint64_t allocations = 0;
  double printedBytes = 0;
  for (auto _ : state) {
    console::VirtualConsole console;
    console.type(console::keys::character(U'n'));
    CountingPrinter printer;
    chart::ChartState chart = charts[i];
    const entry::BirthRecord& record = harness.record(i);
    const auto start = Clock::now();
    const AllocationScope scope;
    channel::Channel channel(console, printer, entry::printsReport(record));
    report::runReport(record, harness.tables(), chart, channel);
    const console::Key key =
        report::printClosingSections(harness.tables(), chart, channel, kSettings.notice);
    allocations += scope.count();
    state.SetIterationTime(seconds(start, Clock::now()));
    benchmark::DoNotOptimize(key);
    printedBytes += static_cast<double>(printer.byteCount());
    if (++i == harness.size()) i = 0;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["allocs_per_report"] = static_cast<double>(allocations) / n;
  state.counters["printed_bytes"] = printedBytes / n;
}

// Runs one program run of `cycles` cycles (a restart after each but the last)
// and returns the seconds it took; the allocations made are added up.
double runSession(const std::vector<BirthAnswers>& answers, std::size_t first, int cycles,
                  std::uint64_t& allocations, benchmark::State& state) {
  console::VirtualConsole console;
  for (int c = 0; c < cycles; ++c) {
    typeAnswers(console, answers[(first + static_cast<std::size_t>(c)) % answers.size()]);
    console.type(console::keys::character(c + 1 == cycles ? U'n' : U'y'));
  }
  CountingPrinter printer;
  const auto start = Clock::now();
  const AllocationScope scope;
  const int status = control::runProgram(console, printer, kSettings, places::NoResolver{});
  allocations += scope.count();
  const auto stop = Clock::now();
  if (status != 0 || console.pendingKeys() != 0 || printer.reportCount() != cycles) {
    static std::string message;
    message = "the scripted session did not run its cycles to the end: status " +
              std::to_string(status) + ", keys left " + std::to_string(console.pendingKeys()) +
              ", reports " + std::to_string(printer.reportCount()) + " of " +
              std::to_string(cycles) + "\n" + console.toString();
    state.SkipWithError(message.c_str());
  }
  return seconds(start, stop);
}

void BM_Cycle(benchmark::State& state) {
  const std::vector<BirthAnswers> answers(birthAnswers().begin(), birthAnswers().end());
  std::size_t i = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    state.SetIterationTime(runSession(answers, i, 1, allocations, state));
    if (++i == answers.size()) i = 0;
  }
  state.counters["allocs_per_cycle"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_Session(benchmark::State& state) {
  const std::vector<BirthAnswers> answers(birthAnswers().begin(), birthAnswers().end());
  const int cycles = static_cast<int>(state.range(0));
  std::uint64_t allocations = 0;
  for (auto _ : state) state.SetIterationTime(runSession(answers, 0, cycles, allocations, state));
  const auto n = static_cast<double>(state.iterations());
  state.counters["allocs_per_cycle"] = static_cast<double>(allocations) / (n * cycles);
  state.counters["cycles"] = cycles;
}

}  // namespace

BENCHMARK_CAPTURE(BM_Chart, placidus, houses::HouseSystem::placidus)->Name("chart/placidus");
BENCHMARK_CAPTURE(BM_Chart, koch, houses::HouseSystem::koch)->Name("chart/koch");
BENCHMARK_CAPTURE(BM_Chart, equal, houses::HouseSystem::equal)->Name("chart/equal");
BENCHMARK_CAPTURE(BM_ChartFresh, placidus, houses::HouseSystem::placidus)
    ->Name("chartFresh/placidus")
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_ChartFresh, koch, houses::HouseSystem::koch)
    ->Name("chartFresh/koch")
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_ChartFresh, equal, houses::HouseSystem::equal)
    ->Name("chartFresh/equal")
    ->UseManualTime();
BENCHMARK_CAPTURE(BM_MathFloor, placidus, houses::HouseSystem::placidus)
    ->Name("mathFloor/placidus");
BENCHMARK_CAPTURE(BM_MathFloor, koch, houses::HouseSystem::koch)->Name("mathFloor/koch");
BENCHMARK_CAPTURE(BM_MathFloor, equal, houses::HouseSystem::equal)->Name("mathFloor/equal");
BENCHMARK_CAPTURE(BM_MathFloorFresh, placidus, houses::HouseSystem::placidus)
    ->Name("mathFloorFresh/placidus");
BENCHMARK_CAPTURE(BM_MathFloorFresh, koch, houses::HouseSystem::koch)->Name("mathFloorFresh/koch");
BENCHMARK_CAPTURE(BM_MathFloorFresh, equal, houses::HouseSystem::equal)
    ->Name("mathFloorFresh/equal");
BENCHMARK_CAPTURE(BM_MathChain, placidus, houses::HouseSystem::placidus)
    ->Name("mathChain/placidus");
BENCHMARK_CAPTURE(BM_MathChain, koch, houses::HouseSystem::koch)->Name("mathChain/koch");
BENCHMARK_CAPTURE(BM_MathChain, equal, houses::HouseSystem::equal)->Name("mathChain/equal");
BENCHMARK(BM_Report)->Name("report")->UseManualTime();
BENCHMARK(BM_Cycle)->Name("cycle")->UseManualTime();
BENCHMARK(BM_Session)
    ->Name("session")
    ->ArgName("cycles")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->UseManualTime();

}  // namespace velorin::bench

BENCHMARK_MAIN();
