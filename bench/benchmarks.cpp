// The hot paths of the program, measured side by side in one run:
//   chart/<system>      a confirmed record to the complete chart state
//   mathFloor/<system>  the maths calls one such chart makes, alone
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
#include "math_trace.hpp"
#include "places/resolver.hpp"
#include "printer/printer.hpp"
#include "report/closing_section.hpp"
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

void BM_Chart(benchmark::State& state, int system) {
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

[[nodiscard]] const std::vector<ChartCalls>& traces() {
  static const std::vector<ChartCalls> all = [] {
    const char* path = std::getenv("VELORIN_MATH_TRACE");
    return readTrace(path != nullptr ? path : VELORIN_MATH_TRACE);
  }();
  return all;
}

// The recorded calls of one chart, function by function.
[[nodiscard]] double replay(const ChartCalls& calls) {
  double sum = 0;
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::sin)])
    sum += std::sin(x);
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::cos)])
    sum += std::cos(x);
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::tan)])
    sum += std::tan(x);
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::atan)])
    sum += std::atan(x);
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::sqrt)])
    sum += std::sqrt(x);
  const auto& pow = calls.arguments[static_cast<std::size_t>(MathFunction::pow)];
  for (std::size_t k = 0; k + 1 < pow.size(); k += 2) sum += std::pow(pow[k], pow[k + 1]);
  return sum;
}

// The same calls, each waiting for the one before: its argument takes the
// previous result times zero, which leaves the argument as it is (the results
// are finite) but makes the calls run one after the other, as a chain of
// dependent steps does in the chart.
[[nodiscard]] double replayChained(const ChartCalls& calls) {
  double last = 0;
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::sin)]) {
    last = std::sin(x + last * 0.0);
  }
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::cos)]) {
    last = std::cos(x + last * 0.0);
  }
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::tan)]) {
    last = std::tan(x + last * 0.0);
  }
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::atan)]) {
    last = std::atan(x + last * 0.0);
  }
  for (const double x : calls.arguments[static_cast<std::size_t>(MathFunction::sqrt)]) {
    last = std::sqrt(x + last * 0.0);
  }
  const auto& pow = calls.arguments[static_cast<std::size_t>(MathFunction::pow)];
  for (std::size_t k = 0; k + 1 < pow.size(); k += 2)
    last = std::pow(pow[k] + last * 0.0, pow[k + 1]);
  return last;
}

[[nodiscard]] std::vector<const ChartCalls*> tracesOf(int system) {
  std::vector<const ChartCalls*> charts;
  for (const ChartCalls& c : traces()) {
    if (c.houseSystem == system) charts.push_back(&c);
  }
  return charts;
}

template <double (*Replay)(const ChartCalls&)>
void replayCalls(benchmark::State& state, int system) {
  const std::vector<const ChartCalls*> charts = tracesOf(system);
  if (charts.empty()) {
    state.SkipWithError("no maths trace: run velorin_math_count --trace first");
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

void BM_MathFloor(benchmark::State& state, int system) { replayCalls<replay>(state, system); }
void BM_MathChain(benchmark::State& state, int system) {
  replayCalls<replayChained>(state, system);
}

void BM_Report(benchmark::State& state) {
  ChartHarness harness(entry::kPlacidus, entry::kPrintMode);
  std::vector<chart::ChartState> charts(harness.size());
  for (std::size_t k = 0; k < harness.size(); ++k) harness.compute(k, charts[k]);
  std::size_t i = 0;
  std::uint64_t allocations = 0;
  double printedBytes = 0;
  for (auto _ : state) {
    console::VirtualConsole console;
    console.type(console::keys::character(U'n'));
    printer::StringPrinter printer;
    chart::ChartState chart = charts[i];
    const entry::BirthRecord& record = harness.record(i);
    const auto start = Clock::now();
    const AllocationScope scope;
    channel::Channel channel(console, printer, entry::printsReport(record));
    report::runReport(record, harness.tables(), chart, channel);
    const console::Key key =
        report::printClosingSection(harness.tables(), chart, channel, kSettings.notice);
    allocations += scope.count();
    state.SetIterationTime(seconds(start, Clock::now()));
    benchmark::DoNotOptimize(key);
    printedBytes += static_cast<double>(printer.bytes().size());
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
  printer::StringPrinter printer;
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

BENCHMARK_CAPTURE(BM_Chart, placidus, entry::kPlacidus)->Name("chart/placidus");
BENCHMARK_CAPTURE(BM_Chart, koch, entry::kKoch)->Name("chart/koch");
BENCHMARK_CAPTURE(BM_Chart, equal, entry::kEqualHouses)->Name("chart/equal");
BENCHMARK_CAPTURE(BM_MathFloor, placidus, entry::kPlacidus)->Name("mathFloor/placidus");
BENCHMARK_CAPTURE(BM_MathFloor, koch, entry::kKoch)->Name("mathFloor/koch");
BENCHMARK_CAPTURE(BM_MathFloor, equal, entry::kEqualHouses)->Name("mathFloor/equal");
BENCHMARK_CAPTURE(BM_MathChain, placidus, entry::kPlacidus)->Name("mathChain/placidus");
BENCHMARK_CAPTURE(BM_MathChain, koch, entry::kKoch)->Name("mathChain/koch");
BENCHMARK_CAPTURE(BM_MathChain, equal, entry::kEqualHouses)->Name("mathChain/equal");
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
