/*
 * Turns each line of the event table into a moment in centuries, computes the bodies for it and
 * compares a longitude with the number that ends the event's condition. Each test picks its events
 * by the beginning of a text and counts them, so a reworded or lost line fails the count instead
 * of passing unnoticed. Differences are in degrees and are multiplied by 60 to meet tolerances in
 * minutes of arc.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "ephemeris/moon.hpp"
#include "ephemeris/planets.hpp"
#include "support/chart_rows.hpp"
#include "support/element_values.hpp"
#include "support/reference_texts.hpp"
#include "timescale/time_scale.hpp"

// Independent facts: the built-in orbital theory meets the equinoxes, solstices, new
// and full moons and Mercury's stations of 2000 and 2024 (tests/data/events.csv).
namespace velorin::ephemeris {
namespace {

// Sun within about 1 minute of arc, Moon minus Sun within about 10.
constexpr double kSunMinutes = 1.5;
// The Moon gains about half a degree an hour on the Sun, so this allows an error of some 24
// minutes of time.
constexpr double kElongationMinutes = 12.0;
constexpr double kMercuryMinutes = 3.0;
// Days either side of a station at which the direction of motion is judged.
constexpr double kStationMarginDays = 2.0;

struct Event {
  double centuries = 0;
  std::string name;
  std::string what;
};

// "dd.mm.yyyy hh:mm" in universal time.
double centuriesOf(const std::string& ut) {
  int day = 0;
  int month = 0;
  int year = 0;
  int hour = 0;
  int minute = 0;
  // %d reads decimal even with a leading zero; %i would take "08" as octal.
  std::sscanf(ut.c_str(), "%d.%d.%d %d:%d", &day, &month, &year, &hour, &minute);
  timescale::BirthInstant birth;
  birth.day = day;
  birth.month = month;
  birth.year = year;
  // Universal time is entered as local time; 6:45 becomes 6.75 hours.
  birth.localTimeHours = hour + minute / 60.0;
  return timescale::computeTimeScale(birth).centuries;
}

std::vector<Event> loadEvents() {
  std::ifstream in(std::string(VELORIN_TEST_DATA_DIR) + "/events.csv");
  std::string line;
  // Drops the heading line, which would otherwise be parsed as an event.
  std::getline(in, line);
  std::vector<Event> events;
  while (std::getline(in, line)) {
    const auto fields = support::splitCsvLine(line);
    // Passes over blank or incomplete lines, so the indexing below stays in range.
    if (fields.size() < 3) continue;
    events.push_back({centuriesOf(fields[0]), fields[1], fields[2]});
  }
  return events;
}

// The number at the end of a condition such as "Sun longitude 90".
double conditionValue(const std::string& what) {
  // For "Sun longitude 90" the last blank is at index 13, so the number starts at 14. A text
  // without a blank is converted whole, because npos + 1 is 0.
  return std::stod(what.substr(what.rfind(' ') + 1));
}

// Opens a new stream for each moment, because the element values are consumed in order from its
// beginning.
BodySlots chartAt(double centuries) {
  const text::SignTable signs = support::standardSigns();
  support::CountingStream stream;
  return support::bodiesAt(centuries, signs, stream);
}

TEST(Events, EquinoxesAndSolstices) {
  int seen = 0;
  for (const Event& e : loadEvents()) {
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // a prefix.
    if (e.what.rfind("Sun longitude", 0) != 0) continue;
    SCOPED_TRACE(e.name + " " + e.what);
    ++seen;
    const BodySlots bodies = chartAt(e.centuries);
    EXPECT_LE(
        std::fabs(support::longitudeDifference(bodies.longitude[kSun], conditionValue(e.what))) *
            60.0,
        kSunMinutes);
  }
  // Four a year in two years.
  EXPECT_EQ(seen, 8);
}

TEST(Events, NewAndFullMoons) {
  int seen = 0;
  for (const Event& e : loadEvents()) {
    if (e.what.rfind("Moon - Sun", 0) != 0) continue;
    SCOPED_TRACE(e.name + " " + e.what);
    ++seen;
    const BodySlots bodies = chartAt(e.centuries);
    // Not reduced to one turn: Moon at 5 and Sun at 355 give -350 for an elongation of 10. The
    // comparison relies on longitudeDifference to drop whole turns.
    const double elongation = bodies.longitude[kMoon] - bodies.longitude[kSun];
    EXPECT_LE(std::fabs(support::longitudeDifference(elongation, conditionValue(e.what))) * 60.0,
              kElongationMinutes);
  }
  // A year has about 25 new and full moons together, so two years give close to 50.
  EXPECT_GT(seen, 40);
}

TEST(Events, MercuryStations) {
  const double margin = kStationMarginDays / 36525.0;
  int seen = 0;
  for (const Event& e : loadEvents()) {
    if (e.name.rfind("Mercury turns", 0) != 0) continue;
    SCOPED_TRACE(e.name + " " + e.what);
    ++seen;
    const bool turnsRetrograde = e.name == "Mercury turns retrograde";
    // At the station itself the motion is almost nil and a tiny error could reverse it. The
    // direction is therefore judged two days before and after, and only the longitude at the
    // moment itself.
    const BodySlots before = chartAt(e.centuries - margin);
    const BodySlots at = chartAt(e.centuries);
    const BodySlots after = chartAt(e.centuries + margin);
    EXPECT_EQ(before.retroText[kMercury], turnsRetrograde ? "     " : "retro");
    EXPECT_EQ(after.retroText[kMercury], turnsRetrograde ? "retro" : "     ");
    EXPECT_LE(
        std::fabs(support::longitudeDifference(at.longitude[kMercury], conditionValue(e.what))) *
            60.0,
        kMercuryMinutes);
  }
  // Mercury turns six or seven times a year, which is how two years can give an odd number.
  EXPECT_EQ(seen, 13);
}

}  // namespace
}  // namespace velorin::ephemeris
