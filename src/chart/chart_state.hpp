#pragma once

#include <array>

#include "analysis/aspects.hpp"
#include "analysis/elements_crosses.hpp"
#include "ephemeris/body_slots.hpp"
#include "ephemeris/derived_points.hpp"
#include "houses/angles.hpp"
#include "houses/cusps.hpp"
#include "houses/placement.hpp"
#include "text/text.hpp"
#include "timescale/time_scale.hpp"

// The values one horoscope cycle computes and the report reads.
namespace velorin::chart {

// The three text tables of the reference data, read at the start of a cycle.
struct ReferenceTables {
  text::SignTable signs;                // sign names, positions 1 to 12
  text::BodyTable bodies;               // body names by BodyIndex 1 to 13, 10 characters each
  analysis::AspectTable aspects;        // aspect rows 1 to 10, 16 characters each
  analysis::AspectSearch aspectSearch;  // rows 1 to 9 of `aspects` as numbers, for every chart
};

// Every value computed for one horoscope. A cycle starts from a new,
// value-initialised ChartState; computeChart fills everything but
// aspectLineCount, which the closing sections write after its listing.
struct ChartState {
  timescale::TimeScale time;  // day number, universal time (hours), centuries, obliquity (radians)
  houses::Angles angles;      // sidereal time (radians), Midheaven and Ascendant (degrees)
  houses::Cusps cusps;        // cusps 1 to 12 (degrees, cusp 13 = cusp 1) and their texts
  ephemeris::BodySlots bodies;  // per BodyIndex: longitude (degrees), latitude (degrees), texts
  ephemeris::EarthState earth;  // the Earth's position and the Sun's velocity, distance units
  ephemeris::LunarPhase lunarPhase;  // elongation of the Moon (ddd.mm, single precision), text
  houses::HouseTexts houseText{};    // house of each BodyIndex 1 to 13, "01" to "12"
  text::TimeText greenwichTimeText;  // universal time as a clock time, "hh.mm" in 00.00 to 23.59
  text::TimeText localTimeText;      // real (mean) local time as a clock time, "hh.mm"
  text::TimeText
      siderealTimeText;  // sidereal time shown (12 hours on south of the equator), "hh.mm"
  analysis::ElementCrossTally elementCrossTally;  // bodies per element and cross
  analysis::FoundAspects aspects;                 // the aspects in listing order
  int aspectLineCount = 0;                        // 1 plus the number of aspect lines listed
};

}  // namespace velorin::chart
