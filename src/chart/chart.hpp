#pragma once

#include "chart/chart_state.hpp"
#include "entry/birth_record.hpp"
#include "ephemeris/real_stream.hpp"

// The chart of one horoscope: every subsystem's computation, run in order into
// one ChartState. Pure apart from the reference data stream; prints nothing.
namespace velorin::chart {

// Computes the whole chart of a confirmed record, in the order the report
// shows it: the time scale; the angles and the cusps of the chosen system
// (1 Placidus, 2 Koch, anything else equal houses), which may move the
// Ascendant at polar latitudes, so longitude[4] is set after them; the clock
// times; the Sun (16 stream values), the Moon and the lunar phase; Mercury to
// Pluto (377 stream values) and the Pars; the fixed texts of the node and the
// Pars; the houses of the bodies; the elements and crosses; the aspects.
// Writes every field of `chart` except aspectLineCount; no output, no heap.
void computeChart(const entry::BirthRecord& record, const ReferenceTables& tables,
                  ephemeris::RealStream& stream, ChartState& chart);

}  // namespace velorin::chart
