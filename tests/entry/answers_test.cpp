/*
 * Checks the step that turns ten typed texts into a birth record without a console: recordOf gives
 * either a complete record or nothing at all. The first tests call it with numbers and defaults
 * alone; the later ones pass a resolver as well, so that a zone or a place may be a name. kTyped
 * is the valid set of answers that the refusal tests copy and spoil in one field. A fake resolver,
 * one without a database and one that answers London to everything separate a name refused by the
 * form's own rule from a name merely unknown.
 */
#include "entry/answers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_resolver.hpp"

namespace velorin::entry {
namespace {

// The order is name, date, time, zone, daylight saving, place, longitude, latitude, house system,
// output. Every answer has to stay valid and the place has to stay named, because the refusal
// table below changes one field and blames the refusal on it.
const TypedAnswers kTyped{"Ann",   "16.01.2032", "22.44", "-5.00", "1.00",
                          "Lakes", "-83.55",     "43.43", "k",     "p"};

// Only kPrintMode prints; every other value, kScreenMode among them, is
// screen mode.
TEST(PrintsReport, OnlyThePrintModePrints) {
  // With integers on both sides of zero in the list, a check written as "not kScreenMode" or
  // "greater than zero" would fail here.
  for (const int mode : {kScreenMode, 0, 1, 2, 5, -4, 44}) {
    BirthRecord record;
    record.outputMode = mode;
    EXPECT_FALSE(printsReport(record)) << "mode " << mode;
  }
  BirthRecord record;
  record.outputMode = kPrintMode;
  EXPECT_TRUE(printsReport(record));
}

// Radians of a latitude in degrees, with the pi of the record.
constexpr double latitudeRadians(double degrees) { return degrees * 3.1415926536 / 180.0; }

// The texts as typed (or their stand-ins) and the values of the answers.
TEST(RecordOf, RecordsTheTextsAndValuesOfTheAnswers) {
  // Minutes follow the dot, so 22.44 is 22 + 44/60 hours and -83.55 is -(83 + 55/60) degrees: the
  // sign covers the minutes too. An empty zone counts as 3 hours, but an empty daylight saving as
  // 0 with the text "-".
  const struct {
    const char* what;
    TypedAnswers typed;
    BirthRecord record;
  } kCases[] = {
      {"every answer typed",
       kTyped,
       {"Ann",
        "16.01.2032",
        "22.44",
        "-5.00",
        "1.00",
        "Lakes",
        "-83.55",
        "43.43",
        16.0,
        1.0,
        2032.0,
        22.0 + 44.0 / 60.0,
        -5.0,
        1.0,
        -(83.0 + 55.0 / 60.0),
        latitudeRadians(43.0 + 43.0 / 60.0),
        houses::HouseSystem::koch,
        kPrintMode,
        {}}},
      {"empty answers take the defaults, without a place",
       {"", "1.1.1900", "", "", "", "", "", "", "", ""},
       {"-",
        "1.1.1900",
        "12.00",
        "3",
        "-",
        "-",
        "5.00",
        "52.00",
        1.0,
        1.0,
        1900.0,
        12.0,
        3.0,
        0.0,
        5.0,
        latitudeRadians(52.0),
        houses::HouseSystem::placidus,
        kScreenMode,
        {}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::optional<BirthRecord> record = recordOf(c.typed);
    ASSERT_TRUE(record.has_value());
    const BirthRecord& expected = c.record;
    EXPECT_EQ(record->nameText, expected.nameText);
    EXPECT_EQ(record->dateText, expected.dateText);
    EXPECT_EQ(record->timeText, expected.timeText);
    EXPECT_EQ(record->timeZoneText, expected.timeZoneText);
    EXPECT_EQ(record->daylightSavingText, expected.daylightSavingText);
    EXPECT_EQ(record->placeText, expected.placeText);
    EXPECT_EQ(record->longitudeEastText, expected.longitudeEastText);
    EXPECT_EQ(record->latitudeNorthText, expected.latitudeNorthText);
    // Whole numbers are exact in a double and are compared exactly. The sixtieths in the hours and
    // degrees are not, so those get the four units in the last place that EXPECT_DOUBLE_EQ allows.
    EXPECT_EQ(record->day, expected.day);
    EXPECT_EQ(record->month, expected.month);
    EXPECT_EQ(record->year, expected.year);
    EXPECT_DOUBLE_EQ(record->localTimeHours, expected.localTimeHours);
    EXPECT_DOUBLE_EQ(record->timeZoneHours, expected.timeZoneHours);
    EXPECT_DOUBLE_EQ(record->daylightSavingHours, expected.daylightSavingHours);
    EXPECT_DOUBLE_EQ(record->longitudeEast, expected.longitudeEast);
    // The expected value has to use the same ten-decimal pi: at 43.43 a full-precision pi would be
    // off by about 2.5e-12, far more than this comparison allows.
    EXPECT_DOUBLE_EQ(record->latitudeNorth, expected.latitudeNorth);
    EXPECT_EQ(record->houseSystem, expected.houseSystem);
    EXPECT_EQ(record->outputMode, expected.outputMode);
  }
}

// Several answers lie just past a limit: 12.01 for the zone, 180.01 for the longitude, 67.01 for
// the latitude. The empty longitude is refused only because kTyped names a place; without one it
// would become 5.00.
TEST(RecordOf, NothingWhenAFieldRejectsItsAnswer) {
  const struct {
    const char* what;
    std::string TypedAnswers::*field;
    const char* answer;
  } kCases[] = {
      {"date", &TypedAnswers::date, "30.02.1950"},
      {"time", &TypedAnswers::time, "24.00"},
      {"zone", &TypedAnswers::zone, "12.01"},
      {"daylight saving", &TypedAnswers::daylightSaving, "3"},
      {"longitude", &TypedAnswers::longitude, "180.01"},
      {"latitude", &TypedAnswers::latitude, "67.01"},
      {"empty longitude with a place", &TypedAnswers::longitude, ""},
      {"house system", &TypedAnswers::houseSystem, "x"},
      {"output", &TypedAnswers::output, "x"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each row, so that a spoiled field does not carry over into the next case.
    TypedAnswers typed = kTyped;
    typed.*c.field = c.answer;
    EXPECT_FALSE(recordOf(typed).has_value());
  }
}

// Only an answer refused as a number may be a name: with the names known,
// every answer of numbers gives the same record as without them.
TEST(RecordOfNames, AnswersOfNumbersAreReadAsEver) {
  const support::FakeResolver names;
  // The third set names Berlin, which the fake atlas knows, at a time its clocks skipped, but
  // gives the zone and both coordinates as numbers. So no note may appear, and the typed 13.24
  // stands instead of the atlas's 13.25.
  for (const TypedAnswers& typed :
       {kTyped, TypedAnswers{"", "1.1.1900", "", "", "", "", "", "", "", ""},
        TypedAnswers{"Berlin", "28.03.2021", "2.30", "1", "", "Berlin", "13.24", "52.31", "",
                     ""}}) {
    SCOPED_TRACE(typed.zone);
    const std::optional<BirthRecord> plain = recordOf(typed);
    const std::optional<BirthRecord> named = recordOf(typed, names);
    ASSERT_TRUE(plain.has_value() && named.has_value());
    EXPECT_EQ(named->timeZoneText, plain->timeZoneText);
    EXPECT_EQ(named->timeZoneHours, plain->timeZoneHours);
    EXPECT_EQ(named->daylightSavingText, plain->daylightSavingText);
    EXPECT_EQ(named->daylightSavingHours, plain->daylightSavingHours);
    EXPECT_EQ(named->placeText, plain->placeText);
    EXPECT_EQ(named->longitudeEastText, plain->longitudeEastText);
    EXPECT_EQ(named->latitudeNorthText, plain->latitudeNorthText);
    EXPECT_TRUE(named->nameNotes.empty());
  }
}

// A name that cannot be resolved is refused, whatever bytes it holds, and so
// is every name when no database is there.
TEST(RecordOfNames, NothingForANameThatCannotBeResolved) {
  const support::FakeResolver names;
  const places::NoResolver noDatabase;
  // The coordinates are left empty, so a place given by name has to be found before the record can
  // be complete.
  const TypedAnswers kNamed{"-", "15.01.1941", "12.00", "London", "", "", "", "", "", ""};
  const struct {
    const char* what;
    const places::Resolver& resolver;
    std::string TypedAnswers::*field;
    // The bell is written as two literals because a hex escape takes every hex digit after it: in
    // one piece, "\x07don" would be read as \x07d, a closing brace, followed by "on".
    std::string answer;
  } kCases[] = {
      {"an unknown zone", names, &TypedAnswers::zone, "Atlantis"},
      {"a control character", names, &TypedAnswers::zone, "Lon\x1b[2Jdon"},
      {"a line end", names, &TypedAnswers::zone, "London\n"},
      {"invalid UTF-8", names, &TypedAnswers::zone, "Z\xC3rich"},
      {"a name longer than the field", names, &TypedAnswers::zone, std::string(40, 'x')},
      {"no database", noDatabase, &TypedAnswers::zone, "Europe/London"},
      {"no atlas for the place", noDatabase, &TypedAnswers::place, "London"},
      {"a place with a control character", names, &TypedAnswers::place,
       "Lon\x07"
       "don"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TypedAnswers typed = kNamed;
    // A numeric zone needs no lookup, so in the place cases only the place can cause the refusal.
    // With London left in, the resolver without a database would already refuse the zone.
    if (c.field == &TypedAnswers::place) typed.zone = "0";
    typed.*c.field = c.answer;
    EXPECT_FALSE(recordOf(typed, c.resolver).has_value());
  }
  // The unspoiled answers must pass, or every refusal above could come from kNamed itself.
  EXPECT_TRUE(recordOf(kNamed, names).has_value());
}

// Knows every text as London, so that only the form's own rule of what may
// be asked can refuse a name.
class EveryNameIsLondon final : public places::Resolver {
 public:
  [[nodiscard]] std::optional<places::ZoneName> zoneNamed(std::string_view) const override {
    return london_.zoneNamed("London");
  }
  [[nodiscard]] std::optional<places::Place> placeNamed(std::string_view) const override {
    return london_.placeNamed("London");
  }
  // Passes the zone on unchanged: it comes from zoneNamed, so it is already London's, and the
  // reading is a real one for the date.
  [[nodiscard]] std::optional<places::ZoneReading> readZone(
      std::string_view zone, const places::LocalTime& local) const override {
    return london_.readZone(zone, local);
  }

 private:
  support::FakeResolver london_;
};

// A name is asked of the databases only when it is valid UTF-8 without a C0,
// DEL or C1 control and fits the field; the first character after the C1
// controls is a letter of a name like any other.
TEST(RecordOfNames, OnlyTextsWithoutControlsAreAsked) {
  const EveryNameIsLondon names;
  // U+0080 and U+009F are the two ends of the C1 range and U+00A0 is the first character past it,
  // so a limit set one too low or too high fails one of these rows.
  const struct {
    const char* what;
    std::string answer;
    bool asked;
  } kCases[] = {
      {"a plain name", "Lon don", true},
      {"letters beyond ASCII", "Z\u00FCrich", true},
      {"a no-break space, just after the C1 controls", "Lon\u00A0don", true},
      {"32 characters, as many as the zone field takes", std::string(32, 'x'), true},
      {"an escape sequence", "Lon\x1b[2Jdon", false},
      {"a bell",
       "Lon\x07"
       "don",
       false},
      {"DEL",
       "Lon\x7F"
       "don",
       false},
      {"the first C1 control", "Lon\u0080don", false},
      {"a C1 control sequence introducer",
       "Lon\u009B"
       "2J",
       false},
      {"the last C1 control", "Lon\u009F", false},
      {"invalid UTF-8", "Z\xC3rich", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TypedAnswers asZone{"-", "15.01.1941", "12.00", c.answer, "", "", "", "", "", ""};
    EXPECT_EQ(recordOf(asZone, names).has_value(), c.asked);
    // The zone is the number 0 here, so the text under test is looked up as a place only.
    TypedAnswers asPlace{"-", "15.01.1941", "12.00", "0", "", c.answer, "", "", "", ""};
    // The size is counted in bytes. The longest text of the table has 32, so the limit of 49
    // decides nothing until a longer row is added.
    EXPECT_EQ(recordOf(asPlace, names).has_value(), c.asked && c.answer.size() <= 49);
  }
}

}  // namespace
}  // namespace velorin::entry
