#include "entry/entry_form.hpp"

#include <algorithm>
#include <cstddef>

#include "console/utf8.hpp"
#include "entry/answers.hpp"
#include "entry/fields.hpp"

namespace velorin::entry {
namespace {

constexpr auto kFormWidth = static_cast<std::size_t>(console::kReportWidth);
constexpr std::size_t kLabelWidth = 23;
constexpr int kRuleRow = 17;
constexpr int kHintRow = 18;
constexpr std::string_view kProductTitle = "V E L O R I N";
constexpr std::string_view kDedicationLead = "For ";
// At least one blank between the product title and the dedication.
constexpr std::size_t kDedicationRoom =
    kFormWidth - kProductTitle.size() - 1 - kDedicationLead.size();

struct FormField {
  int row;
  std::string_view label;
  std::size_t wipeWidth;  // 0: every answer is accepted
  std::string_view hint;
};

// clang-format off
// Screen row, label, blanks of a wipe from the input column, hint of row 18.
static constexpr FormField kFields[] = {
    {4,  "Name",            0,  kNameHint},
    {5,  "Date of birth",   37, kDateHint},
    {6,  "Time of birth",   28, kTimeHint},
    {7,  "Timezone east",   32, kTimeZoneHint},
    {8,  "Daylight saving", 32, kDaylightSavingHint},
    {9,  "Place of birth",  0,  kPlaceHint},
    {10, "Longitude east",  32, kLongitudeHint},
    {11, "Latitude north",  32, kLatitudeHint},
    {12, "House system",    37, kHouseSystemHint},
    {13, "Screen or print", 37, kOutputModeHint},
    {15, "Data correct",    0,  kDataCorrectHint},
};
// clang-format on

// Positions of the fields in kFields, in the order the form asks them.
enum FieldIndex : std::size_t {
  kName,
  kDate,
  kTime,
  kTimeZone,
  kDaylightSaving,
  kPlace,
  kLongitude,
  kLatitude,
  kHouseSystem,
  kOutputMode,
  kDataCorrect,
};

// Every hint covers the one before it on row 18: 60 blanks clear the row, the
// two format hints are 18 characters, every later hint ends in column 63.
static_assert(kFields[kName].hint.size() == 60);
static_assert(kFields[kDate].hint.size() == 18 && kFields[kTime].hint.size() == 18);
static_assert(kFields[kTimeZone].hint.size() == kFormWidth);
static_assert(kFields[kDaylightSaving].hint.size() == kFormWidth);
static_assert(kFields[kPlace].hint.size() == kFormWidth);
static_assert(kFields[kLongitude].hint.size() == kFormWidth);
static_assert(kFields[kLatitude].hint.size() == kFormWidth);
static_assert(kFields[kHouseSystem].hint.size() == kFormWidth);
static_assert(kFields[kOutputMode].hint.size() == kFormWidth);
static_assert(kFields[kDataCorrect].hint.size() == kFormWidth);

// The first `count` characters of a UTF-8 text.
std::string_view leadingCharacters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!console::isContinuation(static_cast<unsigned char>(text[i]))) {
      if (seen == count) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

std::string titleRow(std::string_view dedication) {
  const std::string_view name = leadingCharacters(dedication, kDedicationRoom);
  std::string row(kProductTitle);
  row.append(kFormWidth - kProductTitle.size() - kDedicationLead.size() - characterCount(name),
             ' ');
  row.append(kDedicationLead);
  row.append(name);
  return row;
}

void showHint(console::Console& console, const FormField& field) {
  console.moveCursor(kHintRow, 1);
  console.writeLine(field.hint);
}

void blankField(console::Console& console, int row, std::size_t width) {
  console.moveCursor(row, kInputColumn);
  console.writeLine(std::string(width, ' '));
}

// The replacement text, and blanks over whatever the typed answer had beyond
// it, so the field shows exactly the replacement.
void echoAnswer(console::Console& console, int row, std::string_view echo, std::size_t typed) {
  std::string text(echo);
  const std::size_t shown = characterCount(echo);
  if (typed > shown) text.append(typed - shown, ' ');
  console.moveCursor(row, kInputColumn);
  console.writeLine(text);
}

// Asks one field until `parse` accepts the answer, which is left in `answer`.
template <typename Parse>
auto askField(console::Console& console, const FormField& field, Parse parse, std::string& answer) {
  for (;;) {
    showHint(console, field);
    console.moveCursor(field.row, kInputColumn);
    answer = console.readLine();
    const auto result = parse(std::string_view(answer));
    const std::size_t typed = characterCount(answer);
    if (!result.echo.empty()) echoAnswer(console, field.row, result.echo, typed);
    if (result.accepted) return result;
    // However long the rejected answer (or its echo) was, none of it stays.
    blankField(console, field.row, std::max({field.wipeWidth, typed, characterCount(result.echo)}));
  }
}

}  // namespace

void drawForm(console::Console& console, std::string_view dedication) {
  console.clearScreen();
  console.writeLine(titleRow(dedication));
  console.writeLine(console::kDoubleRule);
  for (const FormField& field : kFields) {
    std::string label(field.label);
    label.resize(kLabelWidth, ' ');
    label.append(": ");
    console.moveCursor(field.row, 1);
    console.write(label);
  }
  console.moveCursor(kRuleRow, 1);
  console.writeLine(console::kDoubleRule);
}

EntryOutcome enterBirthData(console::Console& console, std::string_view dedication,
                            BirthRecord& record, std::string& answerText) {
  // The cursor is visible while the form is filled in.
  console.showCursor(true);
  drawForm(console, dedication);
  std::string answer;

  // Each field is asked until its rule accepts the answer, which goes into the
  // record at once.
  const auto ask = [&](FieldIndex index, Answer field) {
    askField(
        console, kFields[index],
        [&](std::string_view typed) { return recordAnswer(field, typed, record); }, answer);
  };
  ask(kName, Answer::name);
  ask(kDate, Answer::date);
  ask(kTime, Answer::time);
  ask(kTimeZone, Answer::zone);
  ask(kDaylightSaving, Answer::daylightSaving);
  ask(kPlace, Answer::place);
  ask(kLongitude, Answer::longitude);
  ask(kLatitude, Answer::latitude);
  ask(kHouseSystem, Answer::houseSystem);
  ask(kOutputMode, Answer::output);
  answerText = answer;

  const FormField& dataCorrect = kFields[kDataCorrect];
  showHint(console, dataCorrect);
  console.moveCursor(dataCorrect.row, kInputColumn);
  answerText = console.readLine();
  if (!confirmsData(answerText)) return EntryOutcome::restart;
  console.showCursor(false);
  console.moveCursor(dataCorrect.row, kInputColumn);
  console.write(answerText.empty() ? std::string_view("y") : std::string_view(answerText));
  return EntryOutcome::confirmed;
}

}  // namespace velorin::entry
