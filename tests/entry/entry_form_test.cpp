#include "entry/entry_form.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/virtual_console.hpp"
#include "entry/fields.hpp"
#include "maths/angle_math.hpp"
#include "places/resolver.hpp"
#include "support/utf8_columns.hpp"

namespace velorin::entry {
namespace {

using console::VirtualConsole;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result.append(text);
  return result;
}

const std::string kRule = repeated("\u2550", 63);

// The hints of row 18, as the form's table gives them.
const std::string kNameHint = blanks(60);
const std::string kDateHint = "Format: dd.mm.yyyy";
const std::string kTimeHint = "Format: hh.mm" + blanks(5);
const std::string kZoneHint = "Format: hh.mm" + blanks(38) + "default 3.00";
const std::string kSavingHint = "Format: hh.mm" + blanks(38) + "default 0.00";
const std::string kPlaceHint = blanks(63);
const std::string kDegreesHint = "Format: dd.mm" + blanks(50);
const std::string kHouseHint = "p:placidus  k:koch  e:equal houses" + blanks(20) + "default p";
const std::string kOutputHint = "s:screen  p:print" + blanks(37) + "default s";
const std::string kConfirmHint = "y:yes  n:no" + blanks(43) + "default y";

// The questions in the order asked: the row of the answer and the hint.
const struct {
  int row;
  const std::string& hint;
} kQuestions[] = {
    {4, kNameHint},   {5, kDateHint},    {6, kTimeHint},     {7, kZoneHint},
    {8, kSavingHint}, {9, kPlaceHint},   {10, kDegreesHint}, {11, kDegreesHint},
    {12, kHouseHint}, {13, kOutputHint}, {15, kConfirmHint},
};

constexpr std::string_view kDedication = "Gra\u017Cyna";

// Rows of the empty form with kDedication; labels end with ": " in column 25.
const std::map<int, std::string> kEmptyForm = {
    {1, "V E L O R I N" + blanks(39) + "For Gra\u017Cyna"},
    {2, kRule},
    {4, "Name                   : "},
    {5, "Date of birth          : "},
    {6, "Time of birth          : "},
    {7, "Timezone east          : "},
    {8, "Daylight saving        : "},
    {9, "Place of birth         : "},
    {10, "Longitude east         : "},
    {11, "Latitude north         : "},
    {12, "House system           : "},
    {13, "Screen or print        : "},
    {15, "Data correct           : "},
    {17, kRule},
};

// A row of 80 columns (characters, not bytes).
std::string padded(const std::string& text) { return text + blanks(80 - support::columnsOf(text)); }

std::string screenOf(const std::map<int, std::string>& rows) {
  std::string screen;
  for (int row = 1; row <= 25; ++row) {
    const auto it = rows.find(row);
    screen += padded(it == rows.end() ? std::string() : it->second) + "\n";
  }
  return screen;
}

// The form with the answers shown at column 26 of their rows and a hint.
std::string formScreen(const std::map<int, std::string>& answers, const std::string& hint) {
  std::map<int, std::string> rows = kEmptyForm;
  for (const auto& [row, text] : answers) rows[row] += text;
  rows[18] = hint;
  return screenOf(rows);
}

// Every field of a confirmed record; degrees and hours as typed, the latitude
// in degrees (the record holds radians).
struct ExpectedRecord {
  const char* nameText;
  const char* dateText;
  double day;
  double month;
  double year;
  const char* timeText;
  double localTimeHours;
  const char* timeZoneText;
  double timeZoneHours;
  const char* daylightSavingText;
  double daylightSavingHours;
  const char* placeText;
  const char* longitudeEastText;
  double longitudeEast;
  const char* latitudeNorthText;
  double latitudeNorthDegrees;
  houses::HouseSystem houseSystem;
  int outputMode;
};

void expectRecord(const BirthRecord& record, const ExpectedRecord& expected) {
  EXPECT_EQ(record.nameText, expected.nameText);
  EXPECT_EQ(record.dateText, expected.dateText);
  EXPECT_EQ(record.day, expected.day);
  EXPECT_EQ(record.month, expected.month);
  EXPECT_EQ(record.year, expected.year);
  EXPECT_EQ(record.timeText, expected.timeText);
  EXPECT_NEAR(record.localTimeHours, expected.localTimeHours, 1e-12);
  EXPECT_EQ(record.timeZoneText, expected.timeZoneText);
  EXPECT_NEAR(record.timeZoneHours, expected.timeZoneHours, 1e-12);
  EXPECT_EQ(record.daylightSavingText, expected.daylightSavingText);
  EXPECT_NEAR(record.daylightSavingHours, expected.daylightSavingHours, 1e-12);
  EXPECT_EQ(record.placeText, expected.placeText);
  EXPECT_EQ(record.longitudeEastText, expected.longitudeEastText);
  EXPECT_NEAR(record.longitudeEast, expected.longitudeEast, 1e-12);
  EXPECT_EQ(record.latitudeNorthText, expected.latitudeNorthText);
  EXPECT_NEAR(record.latitudeNorth, maths::degToRad(expected.latitudeNorthDegrees), 1e-15);
  EXPECT_EQ(record.houseSystem, expected.houseSystem);
  EXPECT_EQ(record.outputMode, expected.outputMode);
}

struct Snapshot {
  std::string screen;
  int row;
  int column;
  bool cursorVisible;
};

class EntryFormTest : public ::testing::Test {
 protected:
  EntryFormTest() {
    console_.onKeyWait([this](const VirtualConsole& c) {
      waits_.push_back({c.toString(), c.cursorRow(), c.cursorColumn(), c.cursorVisible()});
    });
  }

  EntryOutcome run(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) console_.typeLine(answer);
    return enterBirthData(console_, kDedication, places::NoResolver{}, record_, answerText_);
  }

  // The screen the user saw when asked the question number `index` (from 0).
  void expectAsked(std::size_t index, const std::string& screen, int row) {
    SCOPED_TRACE("question " + std::to_string(index));
    ASSERT_LT(index, waits_.size());
    EXPECT_EQ(waits_[index].screen, screen);
    EXPECT_EQ(waits_[index].row, row);
    EXPECT_EQ(waits_[index].column, kInputColumn);
    EXPECT_TRUE(waits_[index].cursorVisible);
  }

  VirtualConsole console_;
  std::vector<Snapshot> waits_;
  BirthRecord record_;
  std::string answerText_ = "stale";
};

TEST_F(EntryFormTest, DrawsTheEmptyFormOnAClearedScreen) {
  console_.moveCursor(20, 1);
  console_.write("left over from the last report");
  console_.showCursor(false);
  EXPECT_THROW(run({}), console::SessionEnd);  // the script ends at the first question
  expectAsked(0, formScreen({}, kNameHint), 4);
}

TEST_F(EntryFormTest, EchoesEveryDefaultAndTheConfirmation) {
  ASSERT_EQ(run({"", "29.02.2000", "", "", "", "", "", "", "", "", ""}), EntryOutcome::confirmed);
  ASSERT_EQ(waits_.size(), 11U);
  const char* const kEchoes[] = {"-", "29.02.2000", "12.00", "3", "-",
                                 "-", "5.00",       "52.00", "p", "s"};
  std::map<int, std::string> answers;
  for (std::size_t i = 0; i < std::size(kQuestions); ++i) {
    expectAsked(i, formScreen(answers, kQuestions[i].hint), kQuestions[i].row);
    if (i < std::size(kEchoes)) answers[kQuestions[i].row] = kEchoes[i];
  }

  answers[15] = "y";
  EXPECT_EQ(console_.toString(), formScreen(answers, kConfirmHint));
  EXPECT_FALSE(console_.cursorVisible());
  EXPECT_EQ(console_.cursorRow(), 15);
  EXPECT_EQ(console_.cursorColumn(), 27);  // behind the "y", no line end

  expectRecord(record_,
               {"-", "29.02.2000", 29.0, 2.0, 2000.0, "12.00", 12.0, "3", 3.0, "-", 0.0, "-",
                "5.00", 5.0, "52.00", 52.0, houses::HouseSystem::placidus, kScreenMode});
  EXPECT_EQ(answerText_, "");
}

TEST_F(EntryFormTest, KeepsTypedAnswersAndTheirTexts) {
  ASSERT_EQ(
      run({"Anna", "1 2.1.1950", "23.59", "-5.30", "1.3", "Delft", "4.22", "52.01", "K", "P", "Y"}),
      EntryOutcome::confirmed);
  const std::map<int, std::string> answers = {
      {4, "Anna"},  {5, "1 2.1.1950"}, {6, "23.59"}, {7, "-5.30"}, {8, "1.3"}, {9, "Delft"},
      {10, "4.22"}, {11, "52.01"},     {12, "K"},    {13, "P"},    {15, "Y"},
  };
  EXPECT_EQ(console_.toString(), formScreen(answers, kConfirmHint));
  expectRecord(record_, {"Anna", "1 2.1.1950", 12.0, 1.0, 1950.0, "23.59", 23 + 59 / 60.0, "-5.30",
                         -5.5, "1.3", 1.5, "Delft", "4.22", 4 + 22 / 60.0, "52.01", 52 + 1 / 60.0,
                         houses::HouseSystem::koch, kPrintMode});
  EXPECT_EQ(answerText_, "Y");
}

TEST_F(EntryFormTest, RejectedAnswersAreWipedWholeAndAskedAgain) {
  // Every field that checks its answer gets one rejected answer first, most of
  // them longer than the field's own wipe, then an accepted one.
  const std::string longDate(49, '9');
  ASSERT_EQ(run({"Bo",       longDate,
                 "1.1.1950", "12.60 or thereabouts, said the midwife",
                 "12",       "13 hours east of Greenwich, summer",
                 "1",        "1.5 hours of daylight saving time",
                 "2",        "Utrecht",
                 "",         "181",
                 "5.07",     "67.01 degrees north of the equator",
                 "52.05",    "placidus houses please, thank you kindly",
                 "e",        "screen only, there is no printer attached",
                 "s",        ""}),
            EntryOutcome::confirmed);
  ASSERT_EQ(waits_.size(), 20U);
  // How often each question is asked and the answer it then shows: the date
  // twice with all 49 characters gone, the longitude three times since an
  // empty longitude after a named place has no default.
  const struct {
    int times;
    const char* shown;
  } kSteps[] = {
      {1, "Bo"},   {2, "1.1.1950"}, {2, "12"}, {2, "1"}, {2, "2"}, {1, "Utrecht"},
      {3, "5.07"}, {2, "52.05"},    {2, "e"},  {2, "s"}, {1, ""},
  };
  static_assert(std::size(kSteps) == std::size(kQuestions));
  std::map<int, std::string> answers;
  std::size_t asked = 0;
  for (std::size_t i = 0; i < std::size(kQuestions); ++i) {
    for (int k = 0; k < kSteps[i].times; ++k) {
      expectAsked(asked++, formScreen(answers, kQuestions[i].hint), kQuestions[i].row);
    }
    answers[kQuestions[i].row] = kSteps[i].shown;
  }
  EXPECT_EQ(record_.timeZoneHours, 1.0);
  EXPECT_EQ(record_.houseSystem, houses::HouseSystem::equal);
}

TEST(EntryForm, AnEchoBlanksTheRestOfALongerAnswer) {
  for (const char* saving : {"0.00", "abc", "0000000000000000000000000000000000000000000000000"}) {
    SCOPED_TRACE(saving);
    VirtualConsole console;
    for (const char* answer : {"", "1.1.1950", "", "", saving}) console.typeLine(answer);
    BirthRecord record;
    std::string answerText;
    EXPECT_THROW(enterBirthData(console, kDedication, places::NoResolver{}, record, answerText),
                 console::SessionEnd);
    EXPECT_EQ(console.rowText(8), padded("Daylight saving        : -"));
    EXPECT_EQ(record.daylightSavingText, "-");
  }
}

TEST_F(EntryFormTest, HouseSystemPIsEchoedInLowerCase) {
  ASSERT_EQ(run({"", "1.1.1950", "", "", "", "", "", "", "P", "p", ""}), EntryOutcome::confirmed);
  EXPECT_EQ(console_.rowText(12), padded("House system           : p"));
  EXPECT_EQ(console_.rowText(13), padded("Screen or print        : p"));
  EXPECT_EQ(record_.outputMode, kPrintMode);
}

TEST(EntryForm, AnyOtherDataCorrectAnswerRestarts) {
  for (const char* answer : {"n", "N", "no", "yes", " y", "x"}) {
    SCOPED_TRACE(answer);
    VirtualConsole console;
    for (const char* a : {"", "1.1.1950", "", "", "", "", "", "", "", "", answer}) {
      console.typeLine(a);
    }
    BirthRecord record;
    std::string answerText;
    EXPECT_EQ(enterBirthData(console, kDedication, places::NoResolver{}, record, answerText),
              EntryOutcome::restart);
    EXPECT_EQ(answerText, answer);
    EXPECT_TRUE(console.cursorVisible());
    EXPECT_EQ(console.pendingKeys(), 0U);
  }
}

TEST(EntryForm, TitleRowEndsInColumn63) {
  // clang-format off
  const struct {
    std::string dedication;
    std::string title;
  } kCases[] = {
      {"Gra\u017Cyna", "V E L O R I N" + blanks(39) + "For Gra\u017Cyna"},
      {"my friends", "V E L O R I N" + blanks(36) + "For my friends"},
      {std::string(45, 'x'), "V E L O R I N For " + std::string(45, 'x')},
      // Too long for the row: cut to the 45 characters that fit.
      {std::string(50, 'x'), "V E L O R I N For " + std::string(45, 'x')},
      {repeated("\u00E9", 50), "V E L O R I N For " + repeated("\u00E9", 45)},
  };
  // clang-format on
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dedication);
    VirtualConsole console;
    drawForm(console, c.dedication);
    EXPECT_EQ(console.rowText(1), padded(c.title));
    EXPECT_EQ(console.rowText(2), padded(kRule));
    EXPECT_EQ(console.rowText(17), padded(kRule));
  }
}

}  // namespace
}  // namespace velorin::entry
