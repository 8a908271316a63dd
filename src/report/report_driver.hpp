#pragma once

#include <string_view>

#include "channel/channel.hpp"
#include "chart/chart_state.hpp"
#include "entry/birth_record.hpp"
#include "houses/house_system.hpp"

namespace velorin::report {

// The report stage: clears the screen, then prints the report header, the
// Input, Overview and Planets sections and the elements and crosses, with the
// section ends, the printer spacing and the page fill that ends printer page 1.
// Reads the typed texts of `record`, the lines of what its names resolved to
// (closing the Input section, each in place of a fill line of page 1) and
// the chart that computeChart filled.
void runReport(const entry::BirthRecord& record, const chart::ReferenceTables& tables,
               const chart::ChartState& chart, channel::Channel& channel);

// The "House system" value of the Input section.
[[nodiscard]] std::string_view houseSystemName(houses::HouseSystem system,
                                               bool porphyryFallback) noexcept;

// The planets-table row of body b, 63 characters: name, longitude text, retro
// text, latitude text and "house " with the house number.
[[nodiscard]] channel::ReportLine planetRow(int body, const chart::ReferenceTables& tables,
                                            const chart::ChartState& chart) noexcept;

}  // namespace velorin::report
