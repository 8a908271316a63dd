#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "analysis/aspects.hpp"
#include "chart/chart.hpp"
#include "entry/answers.hpp"
#include "entry/birth_record.hpp"
#include "support/element_values.hpp"
#include "support/reference_texts.hpp"

// Charts computed in memory from the answers of the form as typed, with the
// tables of the reference data: what the chart tests and the report tests share.
namespace velorin::support {

// The text tables as the reference data holds them.
inline chart::ReferenceTables referenceTables() {
  chart::ReferenceTables tables;
  tables.signs = standardSigns();
  tables.bodies = standardBodies();
  tables.aspects = standardAspects();
  tables.aspectSearch = analysis::prepareAspectSearch(tables.aspects);
  return tables;
}

// The first ten answers of the form as typed (house system and output as
// their letters).
using TypedBirth = entry::TypedAnswers;

// The record the form makes of the answers; every answer must be accepted.
inline entry::BirthRecord recordOf(const TypedBirth& typed) {
  const std::optional<entry::BirthRecord> record = entry::recordOf(typed);
  EXPECT_TRUE(record.has_value()) << typed.date << " " << typed.time << " " << typed.zone << " "
                                  << typed.longitude << " " << typed.latitude;
  return record.value_or(entry::BirthRecord{});
}

}  // namespace velorin::support
