#include "control/program.hpp"

#include "channel/channel.hpp"
#include "chart/chart.hpp"
#include "chart/chart_state.hpp"
#include "control/reference_data.hpp"
#include "entry/birth_record.hpp"
#include "entry/entry_form.hpp"
#include "report/closing_sections.hpp"
#include "report/report_driver.hpp"

namespace velorin::control {

namespace {

// Everything one horoscope cycle holds. A cycle starts from a fresh,
// value-initialised value, so nothing survives from the cycle before.
struct CycleState {
  ReferenceDataStream stream;
  chart::ReferenceTables tables;
  entry::BirthRecord record;
  chart::ChartState chart;
};

[[nodiscard]] bool endsProgram(const console::Key& key) {
  return key.text == "N" || key.text == "n";
}

}  // namespace

int runProgram(console::Console& console, printer::Printer& printer, const Settings& settings,
               const places::Resolver& resolver) {
  for (;;) {
    CycleState state{};
    // The sign names, body names and aspect rows before the form; the reals
    // follow from the same stream as the chart is computed.
    state.tables = readReferenceTables(state.stream);

    if (entry::enterBirthData(console, settings.dedication, resolver, state.record) ==
        entry::EntryOutcome::restart) {
      continue;  // not confirmed: an empty form again
    }

    chart::computeChart(state.record, state.tables, state.stream, state.chart);
    channel::Channel channel(console, printer, entry::printsReport(state.record));
    report::runReport(state.record, state.tables, state.chart, channel);
    const console::Key key =
        report::printClosingSections(state.tables, state.chart, channel, settings.notice);
    if (endsProgram(key)) return 0;
  }
}

}  // namespace velorin::control
