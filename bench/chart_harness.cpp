/*
 * Reads the reference tables once and starts every chart from a saved copy of the stream position
 * behind them.
 */
#include "chart_harness.hpp"

#include "birth_data.hpp"
#include "chart/chart.hpp"

namespace velorin::bench {

ChartHarness::ChartHarness(houses::HouseSystem houseSystem, int outputMode) {
  tables_ = control::readReferenceTables(afterTexts_);
  for (const BirthAnswers& answers : birthAnswers())
    records_.push_back(makeRecord(answers, houseSystem, outputMode));
}

void ChartHarness::compute(const entry::BirthRecord& record, chart::ChartState& chart) {
  // Both resets keep one chart's leftovers out of the next.
  stream_ = afterTexts_;
  chart = chart::ChartState{};
  chart::computeChart(record, tables_, stream_, chart);
}

}  // namespace velorin::bench
