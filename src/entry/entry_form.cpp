#include "entry/entry_form.hpp"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "console/utf8.hpp"
#include "entry/answers.hpp"
#include "entry/fields.hpp"
#include "entry/names.hpp"

namespace velorin::entry {
namespace {

constexpr auto kFormWidth = static_cast<std::size_t>(console::kReportWidth);
constexpr std::size_t kLabelWidth = 23;
constexpr int kRuleRow = 17;
constexpr int kHintRow = 18;
// The rows below the hints that say what the names resolved to.
constexpr int kFirstNoteRow = 19;
constexpr std::string_view kProductTitle = "V E L O R I N";
constexpr std::string_view kDedicationLead = "For ";
// At least one blank between the product title and the dedication.
constexpr std::size_t kDedicationRoom =
    kFormWidth - kProductTitle.size() - 1 - kDedicationLead.size();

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

void showHint(console::Console& console, std::string_view hint) {
  console.moveCursor(kHintRow, 1);
  console.writeLine(hint);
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
auto askField(console::Console& console, const FormField& field, std::string_view hint, Parse parse,
              std::string& answer) {
  for (;;) {
    showHint(console, hint);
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

// The zone and daylight-saving rows, answered empty, once a later answer has
// decided them: they show what the chart uses.
void refillZoneRows(console::Console& console, std::span<const FormField> fields,
                    const BirthRecord& record) {
  for (const FormField& field : fields) {
    const std::string* text = field.slot == &TypedAnswers::zone ? &record.timeZoneText
                              : field.slot == &TypedAnswers::daylightSaving
                                  ? &record.daylightSavingText
                                  : nullptr;
    // the empty answer showed its default, one character
    if (text != nullptr) echoAnswer(console, field.row, *text, 1);
  }
}

}  // namespace

void drawForm(console::Console& console, std::string_view dedication) {
  console.clearScreen();
  console.writeLine(titleRow(dedication));
  console.writeLine(console::kDoubleRule);
  for (const FormField& field : formFields()) {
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
                            const places::Resolver& resolver, BirthRecord& record) {
  // The cursor is visible while the form is filled in.
  console.showCursor(true);
  drawForm(console, dedication);
  std::string answer;

  // Each field is asked until its rule accepts the answer, which goes into the
  // record at once.
  const std::span<const FormField> fields = formFields();
  Answering answering{record, resolver};
  std::string hint;
  for (const FormField& field : fields) {
    if (field.rule == nullptr) break;
    const AnswerVerdict verdict = askField(
        console, field, hintOf(field, answering, hint),
        [&](std::string_view typed) { return field.rule(typed, answering); }, answer);
    if (verdict.zoneRefilled) refillZoneRows(console, fields, record);
  }

  // What the names resolved to stands below the hints before the data are
  // confirmed; a form of numbers only leaves these rows empty.
  record.nameNotes = nameNotes(answering.names, record);
  int noteRow = kFirstNoteRow;
  for (const std::string& note : record.nameNotes) {
    console.moveCursor(noteRow++, 1);
    console.write(note);
  }

  const FormField& dataCorrect = fields.back();
  showHint(console, dataCorrect.hint);
  console.moveCursor(dataCorrect.row, kInputColumn);
  const std::string confirmation = console.readLine();
  if (!confirmsData(confirmation)) return EntryOutcome::restart;
  console.showCursor(false);
  console.moveCursor(dataCorrect.row, kInputColumn);
  console.write(confirmation.empty() ? std::string_view("y") : std::string_view(confirmation));
  return EntryOutcome::confirmed;
}

}  // namespace velorin::entry
