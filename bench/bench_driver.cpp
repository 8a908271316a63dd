// Drives the chart or the report for callgrind's instruction count (bench/run
// collects only inside the function named and divides by the count printed),
// or prints every report of the benchmark charts, so that a faster build can
// be compared with a slower one byte for byte.
//   velorin_bench_driver chart <system 1|2|3> <repeats>   (computeChart)
//   velorin_bench_driver report <repeats>                 (runReport and
//                                printClosingSections, print mode, Placidus)
//   velorin_bench_driver cycle <repeats>                  (runProgram, one cycle
//                                in print mode per run, every birth in turn)
//   velorin_bench_driver dump                             (all systems, both modes:
//                                printed bytes and every screen shown)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "birth_data.hpp"
#include "channel/channel.hpp"
#include "chart_harness.hpp"
#include "console/key.hpp"
#include "console/virtual_console.hpp"
#include "control/program.hpp"
#include "counting_printer.hpp"
#include "places/resolver.hpp"
#include "printer/printer.hpp"
#include "report/closing_sections.hpp"
#include "report/report_driver.hpp"

namespace {

int charts(velorin::houses::HouseSystem system, int repeats) {
  velorin::bench::ChartHarness harness(system, velorin::entry::kPrintMode);
  velorin::chart::ChartState chart;
  double check = 0;
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t i = 0; i < harness.size(); ++i) {
      harness.compute(i, chart);
      check += chart.bodies.longitude[1];
    }
  }
  std::printf("count %zu\ncheck %.6f\n", harness.size() * static_cast<std::size_t>(repeats), check);
  return 0;
}

int reports(int repeats) {
  velorin::bench::ChartHarness harness(velorin::houses::HouseSystem::placidus,
                                       velorin::entry::kPrintMode);
  std::vector<velorin::chart::ChartState> computed(harness.size());
  for (std::size_t i = 0; i < harness.size(); ++i) harness.compute(i, computed[i]);
  std::size_t bytes = 0;
  for (int r = 0; r < repeats; ++r) {
    for (std::size_t i = 0; i < harness.size(); ++i) {
      velorin::console::VirtualConsole console;
      console.type(velorin::console::keys::character(U'n'));
      velorin::bench::CountingPrinter printer;
      velorin::chart::ChartState chart = computed[i];
      velorin::channel::Channel channel(console, printer,
                                        velorin::entry::printsReport(harness.record(i)));
      velorin::report::runReport(harness.record(i), harness.tables(), chart, channel);
      (void)velorin::report::printClosingSections(harness.tables(), chart, channel,
                                                  "Computed with Velorin from its built-in tables");
      bytes += printer.byteCount();
    }
  }
  std::printf("count %zu\nbytes %zu\n", harness.size() * static_cast<std::size_t>(repeats), bytes);
  return 0;
}

int cycles(int repeats) {
  const velorin::control::Settings settings{"Benchmark",
                                            "Computed with Velorin from its built-in tables"};
  std::size_t count = 0;
  for (int r = 0; r < repeats; ++r) {
    for (const velorin::bench::BirthAnswers& answers : velorin::bench::birthAnswers()) {
      velorin::console::VirtualConsole console;
      velorin::bench::typeAnswers(console, answers);
      console.type(velorin::console::keys::character(U'n'));
      velorin::bench::CountingPrinter printer;
      if (velorin::control::runProgram(console, printer, settings, velorin::places::NoResolver{}) !=
              0 ||
          printer.reportCount() != 1) {
        std::fprintf(stderr, "the scripted cycle did not end at the closing prompt\n");
        return 1;
      }
      ++count;
    }
  }
  std::printf("count %zu\n", count);
  return 0;
}

// Every report of every benchmark chart: the printed bytes and each screen as
// it stands when the program waits for a key.
int dump() {
  for (const velorin::houses::HouseSystem system : velorin::bench::kHouseSystems) {
    for (const int mode : {velorin::entry::kScreenMode, velorin::entry::kPrintMode}) {
      velorin::bench::ChartHarness harness(system, mode);
      for (std::size_t i = 0; i < harness.size(); ++i) {
        velorin::chart::ChartState chart;
        harness.compute(i, chart);
        velorin::console::VirtualConsole console;
        for (int k = 0; k < 16; ++k) console.type(velorin::console::keys::character(U' '));
        console.type(velorin::console::keys::character(U'n'));
        int screens = 0;
        console.onKeyWait([&screens](const velorin::console::VirtualConsole& c) {
          std::printf("-- screen %d\n%s\n", ++screens, c.toString().c_str());
        });
        velorin::printer::StringPrinter printer;
        std::printf("== system %d mode %d record %zu\n", static_cast<int>(system), mode, i);
        velorin::channel::Channel channel(console, printer, mode == velorin::entry::kPrintMode);
        velorin::report::runReport(harness.record(i), harness.tables(), chart, channel);
        (void)velorin::report::printClosingSections(
            harness.tables(), chart, channel, "Computed with Velorin from its built-in tables");
        std::printf("-- printer\n%s", printer.bytes().c_str());
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "chart") == 0)
    return charts(static_cast<velorin::houses::HouseSystem>(std::atoi(argv[2])),
                  std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "report") == 0) return reports(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "cycle") == 0) return cycles(std::atoi(argv[2]));
  if (argc == 2 && std::strcmp(argv[1], "dump") == 0) return dump();
  std::fprintf(
      stderr,
      "usage: %s chart <system 1|2|3> <repeats> | report <repeats> | cycle <repeats> | dump\n",
      argv[0]);
  return 2;
}
