#include "entry/answers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_resolver.hpp"

namespace velorin::entry {
namespace {

const TypedAnswers kTyped{"Ann",   "16.01.2032", "22.44", "-5.00", "1.00",
                          "Lakes", "-83.55",     "43.43", "k",     "p"};

// Only kPrintMode prints; every other value, kScreenMode among them, is
// screen mode.
TEST(PrintsReport, OnlyThePrintModePrints) {
  for (const int mode : {kScreenMode, 0, 1, 2, 5, -4, 44}) {
    BirthRecord record;
    record.outputMode = mode;
    EXPECT_FALSE(printsReport(record)) << "mode " << mode;
  }
  BirthRecord record;
  record.outputMode = kPrintMode;
  EXPECT_TRUE(printsReport(record));
}

TEST(RecordOf, RecordsTheTextsAndValuesOfTypedAnswers) {
  const std::optional<BirthRecord> record = recordOf(kTyped);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->nameText, "Ann");
  EXPECT_EQ(record->dateText, "16.01.2032");
  EXPECT_EQ(record->timeText, "22.44");
  EXPECT_EQ(record->timeZoneText, "-5.00");
  EXPECT_EQ(record->daylightSavingText, "1.00");
  EXPECT_EQ(record->placeText, "Lakes");
  EXPECT_EQ(record->longitudeEastText, "-83.55");
  EXPECT_EQ(record->latitudeNorthText, "43.43");
  EXPECT_EQ(record->day, 16.0);
  EXPECT_EQ(record->month, 1.0);
  EXPECT_EQ(record->year, 2032.0);
  EXPECT_DOUBLE_EQ(record->localTimeHours, 22.0 + 44.0 / 60.0);
  EXPECT_DOUBLE_EQ(record->timeZoneHours, -5.0);
  EXPECT_DOUBLE_EQ(record->daylightSavingHours, 1.0);
  EXPECT_DOUBLE_EQ(record->longitudeEast, -(83.0 + 55.0 / 60.0));
  EXPECT_DOUBLE_EQ(record->latitudeNorth, (43.0 + 43.0 / 60.0) * 3.1415926536 / 180.0);
  EXPECT_EQ(record->houseSystem, kKoch);
  EXPECT_EQ(record->outputMode, kPrintMode);
}

TEST(RecordOf, EmptyAnswersTakeTheDefaultsWithoutAPlace) {
  const std::optional<BirthRecord> record =
      recordOf({"", "1.1.1900", "", "", "", "", "", "", "", ""});
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->nameText, "-");
  EXPECT_EQ(record->timeText, "12.00");
  EXPECT_EQ(record->timeZoneText, "3");
  EXPECT_EQ(record->daylightSavingText, "-");
  EXPECT_EQ(record->placeText, "-");
  EXPECT_EQ(record->longitudeEastText, "5.00");
  EXPECT_EQ(record->latitudeNorthText, "52.00");
  EXPECT_DOUBLE_EQ(record->localTimeHours, 12.0);
  EXPECT_DOUBLE_EQ(record->timeZoneHours, 3.0);
  EXPECT_EQ(record->daylightSavingHours, 0.0);
  EXPECT_DOUBLE_EQ(record->longitudeEast, 5.0);
  EXPECT_DOUBLE_EQ(record->latitudeNorth, 52.0 * 3.1415926536 / 180.0);
  EXPECT_EQ(record->houseSystem, kPlacidus);
  EXPECT_EQ(record->outputMode, kScreenMode);
}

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
    TypedAnswers typed = kTyped;
    typed.*c.field = c.answer;
    EXPECT_FALSE(recordOf(typed).has_value());
  }
}

// Only an answer refused as a number may be a name: with the names known,
// every answer of numbers gives the same record as without them.
TEST(RecordOfNames, AnswersOfNumbersAreReadAsEver) {
  const support::FakeResolver names;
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
  const TypedAnswers kNamed{"-", "15.01.1941", "12.00", "London", "", "", "", "", "", ""};
  const struct {
    const char* what;
    const places::Resolver& resolver;
    std::string TypedAnswers::*field;
    std::string answer;
  } kCases[] = {
      {"an unknown zone", names, &TypedAnswers::zone, "Atlantis"},
      {"a control character", names, &TypedAnswers::zone, "Lon\x1b[2Jdon"},
      {"a line end", names, &TypedAnswers::zone, "London\n"},
      {"invalid UTF-8", names, &TypedAnswers::zone, "Z\xC3rich"},
      {"a name longer than the field", names, &TypedAnswers::zone, std::string(40, 'x')},
      {"no database", noDatabase, &TypedAnswers::zone, "Europe/London"},
      {"no atlas for the place", noDatabase, &TypedAnswers::place, "London"},
      {"a place with a control character", names, &TypedAnswers::place, "Lon\x07don"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TypedAnswers typed = kNamed;
    if (c.field == &TypedAnswers::place) typed.zone = "0";
    typed.*c.field = c.answer;
    EXPECT_FALSE(recordOf(typed, c.resolver).has_value());
  }
  EXPECT_TRUE(recordOf(kNamed, names).has_value());
}

// A note is one line of at most 79 characters, however long the place's
// name, and fits a report line even when every character takes two bytes.
TEST(NameNotes, AreCutToOneLine) {
  std::string longName;
  for (int i = 0; i < 120; ++i) longName += "\u00E9";
  ResolvedNames names;
  names.place = places::Place{longName, "", "", "Europe/Paris", 1.0, 2.0};
  const std::vector<std::string> notes = nameNotes(names, BirthRecord{});
  ASSERT_EQ(notes.size(), 1U);
  EXPECT_EQ(notes[0], "Place " + longName.substr(0, 2 * 73));
}

}  // namespace
}  // namespace velorin::entry
