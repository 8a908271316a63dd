#pragma once

#include <string_view>

#include "channel/channel.hpp"
#include "chart/chart_state.hpp"
#include "console/key.hpp"

namespace velorin::report {

// Empty printer lines before the footer's asterisk row, for a listing that
// left aspectLineCount at the given value: with the printer page break
// (aspectLineCount 18 and more) 67 - aspectLineCount, none below 0; without
// it 20 - n for n aspect lines, so the footer fills the second page and every
// printed page is 72 lines.
[[nodiscard]] int footerFillLines(int aspectLineCount) noexcept;

// The closing stage: the cusps table, the aspect listing (writes
// chart.aspectLineCount), in print mode the footer with the notice line and the
// closing empty lines, then the channel's endReport; the cursor is shown again,
// the double rule and "Another horoscope (y/n)? " are written and the key of
// waitForKey is returned: "N" or "n" ends the program, any other key starts a
// new cycle.
console::Key printClosingSections(const chart::ReferenceTables& tables, chart::ChartState& chart,
                                  channel::Channel& channel, std::string_view notice);

}  // namespace velorin::report
