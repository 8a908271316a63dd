/*
 * Drives the whole entry form on a virtual console: answers are queued as typed lines, the form
 * reads them, and a hook keeps the screen and cursor at each question for comparison afterwards.
 * Expected screens are built from one picture of the empty form, to which the answers accepted so
 * far and the current hint are added. The EntryFormTest fixture works without a names database;
 * fillNamedForm does the same with fake zones and a fake atlas. When the queued answers run out
 * the console throws SessionEnd, which several tests use to stop at a chosen question.
 */
#include "entry/entry_form.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/virtual_console.hpp"
#include "entry/fields.hpp"
#include "maths/angle_math.hpp"
#include "places/resolver.hpp"
#include "support/fake_resolver.hpp"
#include "support/utf8_columns.hpp"

namespace velorin::entry {
namespace {

using console::VirtualConsole;

// The count is unsigned. padded() passes 80 less the width of a text, so a text wider than 80
// columns would wrap to a huge count and make std::string throw instead of giving a row of the
// wrong width.
std::string blanks(std::size_t count) { return std::string(count, ' '); }

// Takes a text and not a char, because the characters repeated here are several bytes long in
// UTF-8. A count of 0 gives an empty string.
std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result.append(text);
  return result;
}

// 63 columns but 189 bytes. It has to stay above kEmptyForm, which copies it at start-up: the
// objects of one source file are initialised from top to bottom, and an earlier copy would read a
// string not yet constructed.
const std::string kRule = repeated("\u2550", 63);

// The hints of row 18, as the form's table gives them.
const std::string kNameHint = blanks(60);
// From here on each hint, counted with its blanks, is at least as wide as the one before it: the
// time's 13 + 5 cover the 18 columns of the date. The screen comparisons cannot tell trailing
// blanks apart, since padded() fills every row to 80 columns; only the blanks before a "default"
// matter to them.
const std::string kDateHint = "Format: dd.mm.yyyy";
const std::string kTimeHint = "Format: hh.mm" + blanks(5);
// 13 + 38 + 12 = 63, so the default ends in the same column as the rules and the title.
const std::string kZoneHint = "Format: hh.mm" + blanks(38) + "default 3.00";
const std::string kSavingHint = "Format: hh.mm" + blanks(38) + "default 0.00";
const std::string kPlaceHint = blanks(63);
const std::string kDegreesHint = "Format: dd.mm" + blanks(50);
// The blanks are counted to bring the default to column 63 again: 34 + 20 + 9 here, 17 + 37 + 9
// for the output and 11 + 43 + 9 for the confirmation. A changed option text needs its blanks
// changed by as much.
const std::string kHouseHint = "p:placidus  k:koch  e:equal houses" + blanks(20) + "default p";
const std::string kOutputHint = "s:screen  p:print" + blanks(37) + "default s";
const std::string kConfirmHint = "y:yes  n:no" + blanks(43) + "default y";

// The questions in the order asked: the row of the answer and the hint.
const struct {
  // The position in the table is the number of the question, from 0 for the name to 10 for the
  // confirmation. kEchoes and kSteps below are indexed in parallel, so a question added or moved
  // here has to be moved there too.
  int row;
  const std::string& hint;
} kQuestions[] = {
    {4, kNameHint},   {5, kDateHint},    {6, kTimeHint},     {7, kZoneHint},
    {8, kSavingHint}, {9, kPlaceHint},   {10, kDegreesHint}, {11, kDegreesHint},
    {12, kHouseHint}, {13, kOutputHint}, {15, kConfirmHint},
};

// Seven columns but eight bytes, so a title aligned by bytes would end one column short. In the
// title row 13 + 39 + 11 columns make 63.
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

// Builds the text in the form VirtualConsole::toString is compared with: 25 rows of 80 columns,
// each followed by a line end, the last one included. Rows absent from the map are blank, and a
// key outside 1 to 25 is silently left out.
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
  // Works on a copy, so the shared picture of the empty form stays as it is. Each answer is
  // appended to its label, so its row has to be a labelled one; on another row the text would
  // start in column 1 and not in column 26.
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
  // The expected hours are worked out in the test as sums of sixtieths, which may round
  // differently from the form's own arithmetic; 1e-12 hours absorbs that and nothing a user could
  // type.
  EXPECT_NEAR(record.localTimeHours, expected.localTimeHours, 1e-12);
  EXPECT_EQ(record.timeZoneText, expected.timeZoneText);
  EXPECT_NEAR(record.timeZoneHours, expected.timeZoneHours, 1e-12);
  EXPECT_EQ(record.daylightSavingText, expected.daylightSavingText);
  EXPECT_NEAR(record.daylightSavingHours, expected.daylightSavingHours, 1e-12);
  EXPECT_EQ(record.placeText, expected.placeText);
  EXPECT_EQ(record.longitudeEastText, expected.longitudeEastText);
  EXPECT_NEAR(record.longitudeEast, expected.longitudeEast, 1e-12);
  EXPECT_EQ(record.latitudeNorthText, expected.latitudeNorthText);
  // The expected degrees go through the program's own degToRad, because 1e-15 leaves room for a
  // few rounding steps only. At 52 degrees a pi cut to ten decimals and a full one already differ
  // by about 3e-12.
  EXPECT_NEAR(record.latitudeNorth, maths::degToRad(expected.latitudeNorthDegrees), 1e-15);
  EXPECT_EQ(record.houseSystem, expected.houseSystem);
  EXPECT_EQ(record.outputMode, expected.outputMode);
}

// The console as it stood while waiting for an answer. It is a copy, because the form goes on
// drawing over that screen once the answer is read.
struct Snapshot {
  std::string screen;
  int row;
  int column;
  bool cursorVisible;
};

class EntryFormTest : public ::testing::Test {
 protected:
  EntryFormTest() {
    // Fires once for each question, not for each key, and also for a question that has no answer
    // left, before SessionEnd is thrown. The lambda holds this, so the hook is tied to this
    // fixture object.
    console_.onKeyWait([this](const VirtualConsole& c) {
      waits_.push_back({c.toString(), c.cursorRow(), c.cursorColumn(), c.cursorVisible()});
    });
  }

  EntryOutcome run(const std::vector<std::string>& answers) {
    // Everything is queued before the form starts, because the form runs to its end inside the one
    // call below and nothing can be typed in between.
    for (const std::string& answer : answers) console_.typeLine(answer);
    return enterBirthData(console_, kDedication, places::NoResolver{}, record_);
  }

  // The screen the user saw when asked the question number `index` (from 0).
  void expectAsked(std::size_t index, const std::string& screen, int row) {
    SCOPED_TRACE("question " + std::to_string(index));
    // Guards the indexing below. An ASSERT leaves only this helper, so the calling test goes on to
    // its next check.
    ASSERT_LT(index, waits_.size());
    EXPECT_EQ(waits_[index].screen, screen);
    EXPECT_EQ(waits_[index].row, row);
    EXPECT_EQ(waits_[index].column, kInputColumn);
    EXPECT_TRUE(waits_[index].cursorVisible);
  }

  VirtualConsole console_;
  std::vector<Snapshot> waits_;
  BirthRecord record_;
};

TEST_F(EntryFormTest, DrawsTheEmptyFormOnAClearedScreen) {
  // Leaves text on a row the form does not use and hides the cursor, so the test fails if the form
  // neither clears the screen nor shows the cursor again.
  console_.moveCursor(20, 1);
  console_.write("left over from the last report");
  console_.showCursor(false);
  EXPECT_THROW(run({}), console::SessionEnd);  // the script ends at the first question
  expectAsked(0, formScreen({}, kNameHint), 4);
}

TEST_F(EntryFormTest, EchoesEveryDefaultAndTheConfirmation) {
  // The date is the only answer typed. It is a leap day that exists because 2000 is divisible by
  // 400; a plain rule for full centuries would refuse it.
  ASSERT_EQ(run({"", "29.02.2000", "", "", "", "", "", "", "", "", ""}), EntryOutcome::confirmed);
  ASSERT_EQ(waits_.size(), 11U);
  // Ten texts for eleven questions: the answer to the confirmation appears only after the last
  // wait, so it is added after the loop.
  const char* const kEchoes[] = {"-", "29.02.2000", "12.00", "3", "-",
                                 "-", "5.00",       "52.00", "p", "s"};
  std::map<int, std::string> answers;
  for (std::size_t i = 0; i < std::size(kQuestions); ++i) {
    // The check comes before the echo is added: question i must show the answers to the questions
    // before it and nothing yet in its own row.
    expectAsked(i, formScreen(answers, kQuestions[i].hint), kQuestions[i].row);
    if (i < std::size(kEchoes)) answers[kQuestions[i].row] = kEchoes[i];
  }

  answers[15] = "y";
  EXPECT_EQ(console_.toString(), formScreen(answers, kConfirmHint));
  // Confirming hides the cursor; a restart leaves it visible, as AnyOtherDataCorrectAnswerRestarts
  // checks.
  EXPECT_FALSE(console_.cursorVisible());
  EXPECT_EQ(console_.cursorRow(), 15);
  EXPECT_EQ(console_.cursorColumn(), 27);  // behind the "y", no line end

  expectRecord(record_,
               {"-", "29.02.2000", 29.0, 2.0, 2000.0, "12.00", 12.0, "3", 3.0, "-", 0.0, "-",
                "5.00", 5.0, "52.00", 52.0, houses::HouseSystem::placidus, kScreenMode});
}

TEST_F(EntryFormTest, KeepsTypedAnswersAndTheirTexts) {
  // The numbers are read leniently while the texts stay as typed. "1 2.1.1950" is the 12th, the
  // blank inside the day being skipped. "1.3" is 1.5 hours, because a single digit after the dot
  // counts as tens of minutes: 1 + 30/60. "-5.30" is -(5 + 30/60) = -5.5. Capital letters are
  // accepted for the house system, the output and the confirmation.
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
  // The sum of the times in kSteps: 1 + 2 + 2 + 2 + 2 + 1 + 3 + 2 + 2 + 2 + 1. The twenty queued
  // answers match it, the last being the empty one that confirms.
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
  // Runs on through all the waits while i counts questions, because a question asked again takes a
  // further snapshot.
  std::size_t asked = 0;
  for (std::size_t i = 0; i < std::size(kQuestions); ++i) {
    for (int k = 0; k < kSteps[i].times; ++k) {
      // Each repetition is compared with the same screen as the first time, so one character left
      // over from a refused answer is enough to fail.
      expectAsked(asked++, formScreen(answers, kQuestions[i].hint), kQuestions[i].row);
    }
    answers[kQuestions[i].row] = kSteps[i].shown;
  }
  // The accepted second answers must be the ones in the record, with no trace of the refused first
  // ones.
  EXPECT_EQ(record_.timeZoneHours, 1.0);
  EXPECT_EQ(record_.houseSystem, houses::HouseSystem::equal);
}

// All three texts are accepted as no daylight saving and shown as "-", a single character, so
// whatever was typed behind the first column has to be blanked.
TEST(EntryForm, AnEchoBlanksTheRestOfALongerAnswer) {
  for (const char* saving : {"0.00", "abc", "0000000000000000000000000000000000000000000000000"}) {
    SCOPED_TRACE(saving);
    VirtualConsole console;
    // Name, date, time, zone and daylight saving; the answers then run out at the place.
    for (const char* answer : {"", "1.1.1950", "", "", saving}) console.typeLine(answer);
    BirthRecord record;
    EXPECT_THROW(enterBirthData(console, kDedication, places::NoResolver{}, record),
                 console::SessionEnd);
    EXPECT_EQ(console.rowText(8), padded("Daylight saving        : -"));
    // The record already holds the text although the form never reached its confirmation: it is
    // filled in as the answers are accepted. After SessionEnd a caller therefore has a partly
    // filled record.
    EXPECT_EQ(record.daylightSavingText, "-");
  }
}

TEST_F(EntryFormTest, HouseSystemPIsEchoedInLowerCase) {
  // The capital P stands for the house system and the small p after it for the output, where the
  // same letter means print. Both rows end in "p", so the output mode is checked as well.
  ASSERT_EQ(run({"", "1.1.1950", "", "", "", "", "", "", "P", "p", ""}), EntryOutcome::confirmed);
  EXPECT_EQ(console_.rowText(12), padded("House system           : p"));
  EXPECT_EQ(console_.rowText(13), padded("Screen or print        : p"));
  EXPECT_EQ(record_.outputMode, kPrintMode);
}

TEST(EntryForm, AnyOtherDataCorrectAnswerRestarts) {
  // "yes" and " y" are in the list because the whole answer counts, not its first letter or its
  // first character other than a blank. A single y, a capital Y or an empty answer confirms.
  for (const char* answer : {"n", "N", "no", "yes", " y", "x"}) {
    SCOPED_TRACE(answer);
    VirtualConsole console;
    for (const char* a : {"", "1.1.1950", "", "", "", "", "", "", "", "", answer}) {
      console.typeLine(a);
    }
    BirthRecord record;
    EXPECT_EQ(enterBirthData(console, kDedication, places::NoResolver{}, record),
              EntryOutcome::restart);
    // the answer stays as typed: nothing is echoed over it
    EXPECT_EQ(console.rowText(15), padded(std::string("Data correct           : ") + answer));
    EXPECT_TRUE(console.cursorVisible());
    // All eleven lines have been read, so nothing typed for this form can slip into the next one.
    EXPECT_EQ(console.pendingKeys(), 0U);
  }
}

// The title letters, a blank and "For " take 18 columns, which leaves 63 - 18 = 45 for the
// dedication; a shorter one is moved right by blanks. The case of 50 two-byte letters shows that
// the cut counts characters: 45 of them are 90 bytes, and a cut after 45 bytes would split a
// letter.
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
    // Calls the drawing alone, so no answers are queued and no question is asked.
    drawForm(console, c.dedication);
    EXPECT_EQ(console.rowText(1), padded(c.title));
    EXPECT_EQ(console.rowText(2), padded(kRule));
    EXPECT_EQ(console.rowText(17), padded(kRule));
  }
}

// One form filled in with the fake atlas and zones of the tests: the screens
// at every question, the record, and whether the answers ran out first.
struct NamedForm {
  std::vector<Snapshot> waits;
  BirthRecord record;
  // Both flags stay false when the form ends in a restart, so a test has to check the one it
  // relies on.
  bool confirmed = false;
  bool ranOut = false;
};

NamedForm fillNamedForm(const std::vector<std::string>& answers) {
  // Built on the first call and shared by all later ones, which only read it.
  static const support::FakeResolver kNames;
  NamedForm form;
  VirtualConsole console;
  // The hook refers to the local form. That holds because the console is declared after it and is
  // therefore destroyed first.
  console.onKeyWait([&form](const VirtualConsole& seen) {
    // The cursor's visibility is not recorded here but set to true; the named tests compare only
    // the screen, the row and the column.
    form.waits.push_back({seen.toString(), seen.cursorRow(), seen.cursorColumn(), true});
  });
  for (const std::string& answer : answers) console.typeLine(answer);
  try {
    form.confirmed =
        enterBirthData(console, kDedication, kNames, form.record) == EntryOutcome::confirmed;
  } catch (const console::SessionEnd&) {
    // The end of the answers is an expected outcome and not an error. The waits gathered so far,
    // with the question left unanswered as the last one, are still returned.
    form.ranOut = true;
  }
  return form;
}

// The note on the clocks before 1970 of a place that is not its zone's city.
constexpr const char* kLondonsClocks =
    "Before 1970 the database keeps the clocks of London for the whole zone.";
constexpr const char* kChicagosClocks =
    "Before 1970 the database keeps the clocks of Chicago for the whole zone.";
// Follows the note on the clocks in every case below that has one, on the next row.
constexpr const char* kLocalPractice =
    "Local practice may have differed; a typed daylight saving overrides it.";

// Zones and places given by name: the whole form as it stands when the data
// are to be confirmed, with what every name resolved to below the hints, and
// the hours the record holds.
TEST(NamedForm, ShowsWhatEveryNameResolvedToBeforeTheDataAreConfirmed) {
  // Each case starts from the seven answers between the name and the house system, which are the
  // ones a name can change.
  const struct {
    const char* title;
    // An empty answer is not the same as a typed zero. With Europe/London in June 1941 an empty
    // daylight saving takes the database's 2 hours, while a typed 0 stays 0 and the database's
    // value goes into a note, although the field shows "-" for that 0.
    std::vector<std::string> answers;  // date, time, zone, saving, place, longitude, latitude
    // These may differ from the answers, because names fill fields left empty. A town given as the
    // zone also becomes the place, as Berlin does, while an identifier such as Europe/Amsterdam
    // leaves the place at "-". The other way round, a town given as the place supplies the zone
    // and the daylight saving only when both were left empty: with the zone empty but a daylight
    // saving of 1 typed, the zone keeps its default 3.
    std::vector<std::string> shown;    // rows 5 to 11 as echoed
    // The order is fixed: the zone, remarks on its clocks, the place, then the count of places
    // with that name and a zone of the place that differs from the one used. Coordinates lose
    // their sign and get a letter, so -0.08 reads 0.08 W, and those entered by the user are marked
    // as typed where a place is shown. There a typed 51.1 reads 51.10, one digit being tens of
    // minutes.
    std::vector<std::string> notes;    // rows 19 on
    // The offset without summer time, in hours. Local mean time comes from the longitude at 15
    // degrees an hour: -2.15 is -2.25 degrees, so -0.15 hours, shown as -0.09. Manila's 120.59
    // gives 8.066 hours, less a day -15.934, shown as -15.56. The record keeps the unrounded
    // value; Sitka's 14.978 hours are 14 hours and 58.7 minutes, and only the note rounds them to
    // +14.59.
    double timeZoneHours;
    // Not every summer time of the database ends up here. Dublin's negative one and Accra's twenty
    // minutes are added to the zone instead and this stays 0, so the sum of both fields is still
    // the clock's full offset.
    double daylightSavingHours;
    // In degrees, negative to the west, with sixtieths after the dot in the text: 4.54 is 4 +
    // 54/60 = 4.9. It comes from the atlas unless a number was typed.
    double longitudeEast;
  } kCases[] = {
      {"London in the winter of 1941: summer time all year",
       {"15.01.1941", "12.00", "London", "", "", "", ""},
       {"15.01.1941", "12.00", "London", "1.00", "London", "-0.08", "51.31"},
       {"Zone Europe/London (BST): timezone 0.00, daylight saving 1.00",
        "Place London, England, United Kingdom: 51.31 N, 0.08 W",
        "1 of 2 named London: add a state or country"},
       0.0,
       1.0,
       -8 / 60.0},
      {"London in the summer of 1941: double summer time",
       {"15.06.1941", "12.00", "europe/london", "", "London", "", ""},
       {"15.06.1941", "12.00", "europe/london", "2.00", "London", "-0.08", "51.31"},
       {"Zone Europe/London (BDST): timezone 0.00, daylight saving 2.00",
        "Place London, England, United Kingdom: 51.31 N, 0.08 W",
        "1 of 2 named London: add a state or country"},
       0.0,
       2.0,
       -8 / 60.0},
      {"a typed daylight saving, 0 too, is taken as typed, the database's beside it",
       {"15.06.1941", "12.00", "Europe/London", "0", "-", "-0.05", "51.30"},
       {"15.06.1941", "12.00", "Europe/London", "-", "-", "-0.05", "51.30"},
       {"Zone Europe/London (BDST): timezone 0.00, daylight saving 0.00 typed",
        "The database's daylight saving then: 2.00"},
       0.0,
       0.0,
       -5 / 60.0},
      {"Amsterdam 1937: +1.20",
       {"01.07.1937", "12.00", "Europe/Amsterdam", "", "", "4.54", "52.22"},
       {"01.07.1937", "12.00", "Europe/Amsterdam", "1.00", "-", "4.54", "52.22"},
       {"Zone Europe/Amsterdam (NST): timezone +0.20, daylight saving 1.00"},
       20 / 60.0,
       1.0,
       4.9},
      {"Berlin: the skipped hour takes the offset before the change",
       {"28.03.2021", "2.30", "Berlin", "", "", "", ""},
       {"28.03.2021", "2.30", "Berlin", "-", "Berlin", "13.25", "52.31"},
       {"Zone Europe/Berlin (CET): timezone +1.00, daylight saving 0.00",
        "The clocks skipped 2.30 there: the offset before the change is used",
        "Place Berlin, Berlin, Germany: 52.31 N, 13.25 E"},
       1.0,
       0.0,
       13 + 25 / 60.0},
      {"Berlin: the repeated hour takes the earlier (summer) reading",
       {"31.10.2021", "2.30", "Berlin", "", "", "", ""},
       {"31.10.2021", "2.30", "Berlin", "1.00", "Berlin", "13.25", "52.31"},
       {"Zone Europe/Berlin (CEST): timezone +1.00, daylight saving 1.00",
        "2.30 occurred twice there: the earlier (summer time) one is used",
        "Place Berlin, Berlin, Germany: 52.31 N, 13.25 E"},
       1.0,
       1.0,
       13 + 25 / 60.0},
      {"Kolkata: +5.30, the place typed and found",
       {"15.08.1970", "12.00", "Asia/Kolkata", "", "Kolkata", "", ""},
       {"15.08.1970", "12.00", "Asia/Kolkata", "-", "Kolkata", "88.22", "22.34"},
       {"Zone Asia/Kolkata (IST): timezone +5.30, daylight saving 0.00",
        "Place Kolkata, West Bengal, India: 22.34 N, 88.22 E"},
       5.5,
       0.0,
       88 + 22 / 60.0},
      {"Kathmandu: +5.45, no place and the default coordinates",
       {"15.08.1990", "12.00", "Asia/Kathmandu", "", "", "", ""},
       {"15.08.1990", "12.00", "Asia/Kathmandu", "-", "-", "5.00", "52.00"},
       {"Zone Asia/Kathmandu (+0545): timezone +5.45, daylight saving 0.00"},
       5.75,
       0.0,
       5.0},
      {"Chatham: beyond the twelve hours a typed zone may have",
       {"15.01.2021", "12.00", "Pacific/Chatham", "", "", "-176.33", "-43.57"},
       {"15.01.2021", "12.00", "Pacific/Chatham", "1.00", "-", "-176.33", "-43.57"},
       {"Zone Pacific/Chatham (+1345): timezone +12.45, daylight saving 1.00"},
       12.75,
       1.0,
       -(176 + 33 / 60.0)},
      {"Kiritimati: fourteen hours east",
       {"15.07.2021", "12.00", "Pacific/Kiritimati", "", "", "-157.24", "1.52"},
       {"15.07.2021", "12.00", "Pacific/Kiritimati", "-", "-", "-157.24", "1.52"},
       {"Zone Pacific/Kiritimati (+14): timezone +14.00, daylight saving 0.00"},
       14.0,
       0.0,
       -(157 + 24 / 60.0)},
      {"twelve hours west",
       {"15.07.2021", "12.00", "Etc/GMT+12", "", "", "-176.38", "0.12"},
       {"15.07.2021", "12.00", "Etc/GMT+12", "-", "-", "-176.38", "0.12"},
       {"Zone Etc/GMT+12 (-12): timezone -12.00, daylight saving 0.00"},
       -12.0,
       0.0,
       -(176 + 38 / 60.0)},
      {"St John's: -3.30 and summer time",
       {"15.07.2021", "12.00", "America/St_Johns", "", "", "-52.43", "47.34"},
       {"15.07.2021", "12.00", "America/St_Johns", "1.00", "-", "-52.43", "47.34"},
       {"Zone America/St_Johns (NDT): timezone -3.30, daylight saving 1.00"},
       -3.5,
       1.0,
       -(52 + 43 / 60.0)},
      {"Manchester 1840: local mean time from the typed longitude",
       {"10.05.1840", "12.00", "Manchester", "", "", "-2.15", ""},
       {"10.05.1840", "12.00", "Manchester", "-", "Manchester", "-2.15", "53.29"},
       {"Zone Europe/London (LMT): timezone -0.09, daylight saving 0.00",
        "Before standard time there: local mean time -0.09 from the longitude",
        "Place Manchester, England, United Kingdom: 53.29 N, typed 2.15 W"},
       -0.15,
       0.0,
       -2.25},
      {"Manila 1840: local mean time on the calendar of the Americas, a day behind",
       {"15.06.1840", "12.00", "Asia/Manila", "", "", "120.59", "14.35"},
       {"15.06.1840", "12.00", "Asia/Manila", "-", "-", "120.59", "14.35"},
       {"Zone Asia/Manila (LMT): timezone -15.56, daylight saving 0.00",
        "Before standard time there: local mean time -15.56, the longitude's less a day"},
       (120 + 59 / 60.0) / 15 - 24,
       0.0,
       120 + 59 / 60.0},
      {"Sitka 1860: local mean time on Asia's calendar, a day ahead",
       {"15.06.1860", "12.00", "America/Sitka", "", "", "-135.20", "57.03"},
       {"15.06.1860", "12.00", "America/Sitka", "-", "-", "-135.20", "57.03"},
       {"Zone America/Sitka (LMT): timezone +14.59, daylight saving 0.00",
        "Before standard time there: local mean time +14.59, the longitude's plus a day"},
       24 - (135 + 20 / 60.0) / 15,
       0.0,
       -(135 + 20 / 60.0)},
      {"a typed latitude is the one shown, the atlas's longitude beside it",
       {"15.06.1941", "12.00", "Europe/London", "", "Manchester", "", "53.30"},
       {"15.06.1941", "12.00", "Europe/London", "2.00", "Manchester", "-2.14", "53.30"},
       {"Zone Europe/London (BDST): timezone 0.00, daylight saving 2.00", kLondonsClocks,
        kLocalPractice, "Place Manchester, England, United Kingdom: typed 53.30 N, 2.14 W"},
       0.0,
       2.0,
       -(2 + 14 / 60.0)},
      {"a zone as a place with both coordinates typed shows the typed ones",
       {"15.01.1941", "12.00", "London", "", "", "1", "51.1"},
       {"15.01.1941", "12.00", "London", "1.00", "London", "1", "51.1"},
       {"Zone Europe/London (BST): timezone 0.00, daylight saving 1.00",
        "Place London, England, United Kingdom: typed 51.10 N, typed 1.00 E",
        "1 of 2 named London: add a state or country"},
       0.0,
       1.0,
       1.0},
      {"a negative summer time goes whole into the zone",
       {"15.01.2000", "12.00", "Europe/Dublin", "", "", "-6.15", "53.20"},
       {"15.01.2000", "12.00", "Europe/Dublin", "-", "-", "-6.15", "53.20"},
       {"Zone Europe/Dublin (GMT): timezone 0.00, daylight saving 0.00"},
       0.0,
       0.0,
       -6.25},
      {"a summer time of twenty minutes goes whole into the zone",
       {"15.10.1940", "12.00", "Africa/Accra", "", "", "-0.12", "5.33"},
       {"15.10.1940", "12.00", "Africa/Accra", "-", "-", "-0.12", "5.33"},
       {"Zone Africa/Accra (+0020): timezone +0.20, daylight saving 0.00"},
       20 / 60.0,
       0.0,
       -0.2},
      {"a place named with its state picks that place",
       {"15.07.2021", "12.00", "London, Ontario", "", "", "", ""},
       {"15.07.2021", "12.00", "London, Ontario", "1.00", "London, Ontario", "-81.14", "42.59"},
       {"Zone America/Toronto (EDT): timezone -5.00, daylight saving 1.00",
        "Place London, Ontario, Canada: 42.59 N, 81.14 W"},
       -5.0,
       1.0,
       -(81 + 14 / 60.0)},
      // a town in the place field brings its zone, as if typed as the zone
      {"Paris, Texas as the place with the zone left empty: Chicago's time",
       {"03.04.1962", "14.25", "", "", "Paris, Texas", "", ""},
       {"03.04.1962", "14.25", "Paris, Texas", "-", "Paris, Texas", "-95.33", "33.40"},
       {"Zone America/Chicago (CST): timezone -6.00, daylight saving 0.00", kChicagosClocks,
        kLocalPractice, "Place Paris, Texas, United States of America: 33.40 N, 95.33 W"},
       -6.0,
       0.0,
       -(95 + 33 / 60.0)},
      {"a town as the place brings its summer time too",
       {"15.06.1941", "12.00", "", "", "Manchester", "", ""},
       {"15.06.1941", "12.00", "Manchester", "2.00", "Manchester", "-2.14", "53.29"},
       {"Zone Europe/London (BDST): timezone 0.00, daylight saving 2.00", kLondonsClocks,
        kLocalPractice, "Place Manchester, England, United Kingdom: 53.29 N, 2.14 W"},
       0.0,
       2.0,
       -(2 + 14 / 60.0)},
      {"a typed zone is kept, the place's own beside it",
       {"03.04.1962", "14.25", "3", "", "Paris, Texas", "", ""},
       {"03.04.1962", "14.25", "3", "-", "Paris, Texas", "-95.33", "33.40"},
       {"Place Paris, Texas, United States of America: 33.40 N, 95.33 W",
        "Paris, Texas keeps America/Chicago, -6.00 then; the chart uses +3.00 as typed"},
       3.0,
       0.0,
       -(95 + 33 / 60.0)},
      {"a typed summer time is kept as well",
       {"03.04.1962", "14.25", "", "1", "Paris, Texas", "", ""},
       {"03.04.1962", "14.25", "3", "1", "Paris, Texas", "-95.33", "33.40"},
       {"Place Paris, Texas, United States of America: 33.40 N, 95.33 W",
        "Paris, Texas keeps America/Chicago, -6.00 then; the chart uses +4.00 as typed"},
       3.0,
       1.0,
       -(95 + 33 / 60.0)},
      // what a field shows, typed again, means the same
      {"after a zone given as a place the place is as named",
       {"03.04.1962", "14.25", "Paris, Texas", "", "", "", ""},
       {"03.04.1962", "14.25", "Paris, Texas", "-", "Paris, Texas", "-95.33", "33.40"},
       {"Zone America/Chicago (CST): timezone -6.00, daylight saving 0.00", kChicagosClocks,
        kLocalPractice, "Place Paris, Texas, United States of America: 33.40 N, 95.33 W"},
       -6.0,
       0.0,
       -(95 + 33 / 60.0)},
      {"a typed place in another zone names its zone",
       {"03.04.1962", "14.25", "Paris, Texas", "", "Paris", "", ""},
       {"03.04.1962", "14.25", "Paris, Texas", "-", "Paris", "2.21", "48.51"},
       {"Zone America/Chicago (CST): timezone -6.00, daylight saving 0.00",
        "Place Paris, Ile-de-France Region, France: 48.51 N, 2.21 E",
        "1 of 2 named Paris: add a state or country",
        "Paris keeps Europe/Paris, +1.00 then; the chart uses -6.00"},
       -6.0,
       0.0,
       2 + 21 / 60.0},
      {"a zone London with the place Paris",
       {"03.04.1962", "14.25", "London", "", "Paris", "", ""},
       {"03.04.1962", "14.25", "London", "-", "Paris", "2.21", "48.51"},
       {"Zone Europe/London (GMT): timezone 0.00, daylight saving 0.00",
        "Place Paris, Ile-de-France Region, France: 48.51 N, 2.21 E",
        "1 of 2 named Paris: add a state or country",
        "Paris keeps Europe/Paris, +1.00 then; the chart uses 0.00"},
       0.0,
       0.0,
       2 + 21 / 60.0},
      {"a typed summer time after a named zone stays the user's",
       {"15.07.2021", "12.00", "Europe/Berlin", "0", "-", "13.24", "52.31"},
       {"15.07.2021", "12.00", "Europe/Berlin", "-", "-", "13.24", "52.31"},
       {"Zone Europe/Berlin (CEST): timezone +1.00, daylight saving 0.00 typed",
        "The database's daylight saving then: 1.00"},
       1.0,
       0.0,
       13.4},
      {"a zone name as long as any answer",
       {"15.01.1941", "12.00", "Stratford-upon-Avon, United Kingdom", "", "", "", ""},
       {"15.01.1941", "12.00", "Stratford-upon-Avon, United Kingdom", "1.00",
        "Stratford-upon-Avon, United Kingdom", "-1.42", "52.11"},
       {"Zone Europe/London (BST): timezone 0.00, daylight saving 1.00", kLondonsClocks,
        kLocalPractice, "Place Stratford-upon-Avon, England, United Kingdom: 52.11 N, 1.42 W"},
       0.0,
       1.0,
       -(1 + 42 / 60.0)},
      {"a long state and country are shortened, the coordinates kept whole",
       {"03.04.1962", "14.25", "Sarajevo", "", "", "", ""},
       {"03.04.1962", "14.25", "Sarajevo", "-", "Sarajevo", "18.21", "43.51"},
       {"Zone Europe/Sarajevo (CET): timezone +1.00, daylight saving 0.00",
        "Place Sarajevo, Federation of Bosnia and Herzegovina, BA: 43.51 N, 18.21 E"},
       1.0,
       0.0,
       18 + 21 / 60.0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> answers = {"Cleo"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    // House system, output and confirmation are left empty, which gives p, s and yes.
    for (const char* rest : {"", "", ""}) answers.emplace_back(rest);
    const NamedForm form = fillNamedForm(answers);
    ASSERT_TRUE(form.confirmed);
    // More than eleven waits would mean an answer was refused, and then waits[10] below would not
    // be the confirmation.
    ASSERT_EQ(form.waits.size(), 11U);  // every answer accepted at once
    const BirthRecord& record = form.record;

    std::map<int, std::string> rows = kEmptyForm;
    rows[4] += "Cleo";
    // shown[0] belongs to row 5, so a case needs exactly seven texts: the loop reads up to
    // shown[6] for the latitude in row 11.
    for (int row = 5; row <= 11; ++row) rows[row] += c.shown[static_cast<std::size_t>(row - 5)];
    rows[12] += "p";
    rows[13] += "s";
    rows[18] = kConfirmHint;
    // The notes start directly under the hint of row 18 and must fit the 25 rows of the screen, as
    // screenOf leaves out what lies below. The longest lists here have four and end in row 22.
    int noteRow = 19;
    for (const std::string& note : c.notes) rows[noteRow++] = note;
    // Wait number 10 is the confirmation before its answer is read, so row 15 still holds only its
    // label. This is the last moment at which the user can see what the names became and still say
    // no.
    EXPECT_EQ(form.waits[10].screen, screenOf(rows));
    // The same lines go into the record, so whoever uses it later has the text the user confirmed.
    EXPECT_EQ(record.nameNotes, c.notes);
    // Index 2 is row 7. The date and the time, 0 and 1, are compared on the screen only.
    EXPECT_EQ(record.timeZoneText, c.shown[2]);
    EXPECT_EQ(record.daylightSavingText, c.shown[3]);
    EXPECT_EQ(record.placeText, c.shown[4]);
    EXPECT_EQ(record.longitudeEastText, c.shown[5]);
    EXPECT_EQ(record.latitudeNorthText, c.shown[6]);
    EXPECT_NEAR(record.timeZoneHours, c.timeZoneHours, 1e-12);
    EXPECT_NEAR(record.daylightSavingHours, c.daylightSavingHours, 1e-12);
    EXPECT_NEAR(record.longitudeEast, c.longitudeEast, 1e-12);
  }
}

// The daylight-saving question after a named zone announces the summer time
// an empty answer takes; after a number, or a zone without summer time then,
// its hint is the form's own.
TEST(NamedForm, DaylightSavingAnnouncesTheSummerTimeOfANamedZone) {
  const struct {
    const char* title;
    const char* date;
    const char* zone;
    std::string hint;
  } kCases[] = {
      {"double summer time", "15.06.1941", "London", "Format: hh.mm" + blanks(38) + "default 2.00"},
      {"summer time in winter", "15.01.1941", "Europe/London",
       "Format: hh.mm" + blanks(38) + "default 1.00"},
      {"a zone without summer time then", "01.06.1990", "Kolkata", kSavingHint},
      {"a zone typed as a number", "15.06.1941", "1", kSavingHint},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    // Four answers bring the form to its fifth question, the daylight saving, where it runs out.
    const NamedForm form = fillNamedForm({"Cleo", c.date, "12.00", c.zone});
    ASSERT_TRUE(form.ranOut);
    ASSERT_EQ(form.waits.size(), 5U);
    // The expected screen has nothing below the hint, so at this point the notes on the resolved
    // zone may not be on it yet.
    EXPECT_EQ(form.waits[4].screen,
              formScreen({{4, "Cleo"}, {5, c.date}, {6, "12.00"}, {7, c.zone}}, c.hint));
    EXPECT_EQ(form.waits[4].row, 8);
  }
}

// A name the form cannot resolve is refused like any bad answer: wiped, and
// the same question asked again on the same screen.
TEST(NamedForm, RefusesNamesItCannotResolve) {
  const struct {
    const char* title;
    // It is also the row in which the cursor must stand when the question is asked again.
    int row;                           // of the refused answer
    std::vector<std::string> answers;  // up to and including the refused one
  } kCases[] = {
      {"a misspelt zone", 7, {"", "1.1.1950", "", "Londn"}},
      {"a half-typed zone", 7, {"", "1.1.1950", "", "Europe/Lon"}},
      {"an unknown zone as long as the field takes", 7, {"", "1.1.1950", "", std::string(49, 'L')}},
      {"an empty latitude after a place whose zone cannot be read",
       11,
       {"", "1.1.1950", "", "", "", "Utopia", "", ""}},
      {"a zone whose data cannot be read", 7, {"", "1.1.1950", "", "Europe/Damaged"}},
      {"a zone without a reading at the birth", 7, {"", "1.1.1930", "", "Asia/Kathmandu"}},
      {"an empty longitude after an unknown place",
       10,
       {"", "1.1.1950", "", "1", "", "Utrecht", ""}},
      {"an empty latitude beyond the limit", 11, {"", "1.1.1950", "", "1", "", "Tromsø", "", ""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    const NamedForm form = fillNamedForm(c.answers);
    EXPECT_TRUE(form.ranOut);  // the answers end at the question asked again
    const std::size_t refused = c.answers.size() - 1;
    // One wait for each answer and one more for the repeated question. A refused name that was
    // accepted would give the same number, so the comparisons below decide.
    ASSERT_EQ(form.waits.size(), c.answers.size() + 1);
    // Equal screens mean that the refused text is gone, that the earlier answers are untouched and
    // that no note or message was added.
    EXPECT_EQ(form.waits[refused + 1].screen, form.waits[refused].screen);
    // Checked apart from the screen, since equal text says nothing about where the cursor is.
    EXPECT_EQ(form.waits[refused + 1].row, c.row);
    EXPECT_EQ(form.waits[refused + 1].column, kInputColumn);
  }
}

}  // namespace
}  // namespace velorin::entry
