#pragma once

#include <cstddef>
#include <vector>

#include "chart/chart_state.hpp"
#include "control/reference_data.hpp"
#include "entry/birth_record.hpp"

// What every chart benchmark shares: the tables of a cycle, a data stream
// standing at the first orbital value, and the fixed birth records.
namespace velorin::bench {

class ChartHarness {
 public:
  // The records of every fixed birth in the given house system and output mode.
  ChartHarness(houses::HouseSystem houseSystem, int outputMode);

  [[nodiscard]] const chart::ReferenceTables& tables() const noexcept { return tables_; }
  [[nodiscard]] std::size_t size() const noexcept { return records_.size(); }
  [[nodiscard]] const entry::BirthRecord& record(std::size_t i) const noexcept {
    return records_[i];
  }

  // One chart of record i into a fresh chart state, with the stream where the
  // entry stage leaves it: all that computeChart needs, nothing more.
  void compute(std::size_t i, chart::ChartState& chart) { compute(records_[i], chart); }
  // The same for any record, the fixed ones or drawn ones.
  void compute(const entry::BirthRecord& record, chart::ChartState& chart);

 private:
  chart::ReferenceTables tables_{};
  control::ReferenceDataStream afterTexts_;
  control::ReferenceDataStream stream_;
  std::vector<entry::BirthRecord> records_;
};

}  // namespace velorin::bench
