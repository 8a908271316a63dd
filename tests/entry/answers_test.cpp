#include "entry/answers.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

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
  EXPECT_EQ(record->houseSystem, houses::HouseSystem::koch);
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
  EXPECT_EQ(record->houseSystem, houses::HouseSystem::placidus);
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

}  // namespace
}  // namespace velorin::entry
