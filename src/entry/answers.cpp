#include "entry/answers.hpp"

#include "console/console.hpp"
#include "entry/fields.hpp"

namespace velorin::entry {
namespace {

// The text and value of a field whose answer a rule converts.
template <typename Result, typename Value>
AnswerVerdict keep(std::string_view typed, const Result& result, std::string& text, Value& value) {
  if (result.accepted) {
    text = std::string(recordedText(typed, result.echo));
    value = result.value;
  }
  return {result.accepted, result.echo};
}

// The value of a field that keeps no text of its own.
template <typename Result, typename Value>
AnswerVerdict take(const Result& result, Value& value) {
  if (result.accepted) value = result.value;
  return {result.accepted, result.echo};
}

AnswerVerdict recordName(std::string_view typed, BirthRecord& record) {
  const auto name = parseName(typed);
  record.nameText = std::string(name.value);
  return {name.accepted, name.echo};
}

AnswerVerdict recordDate(std::string_view typed, BirthRecord& record) {
  const auto date = parseDate(typed);
  if (date.accepted) {
    record.dateText = std::string(typed);
    record.day = date.value.day;
    record.month = date.value.month;
    record.year = date.value.year;
  }
  return {date.accepted, date.echo};
}

AnswerVerdict recordTime(std::string_view typed, BirthRecord& record) {
  return keep(typed, parseTime(typed), record.timeText, record.localTimeHours);
}

AnswerVerdict recordZone(std::string_view typed, BirthRecord& record) {
  return keep(typed, parseTimeZone(typed), record.timeZoneText, record.timeZoneHours);
}

AnswerVerdict recordDaylightSaving(std::string_view typed, BirthRecord& record) {
  return keep(typed, parseDaylightSaving(typed), record.daylightSavingText,
              record.daylightSavingHours);
}

AnswerVerdict recordPlace(std::string_view typed, BirthRecord& record) {
  const auto place = parsePlace(typed);
  record.placeText = std::string(place.value);
  return {place.accepted, place.echo};
}

AnswerVerdict recordLongitude(std::string_view typed, BirthRecord& record) {
  return keep(typed, parseLongitude(typed, record.placeText), record.longitudeEastText,
              record.longitudeEast);
}

AnswerVerdict recordLatitude(std::string_view typed, BirthRecord& record) {
  return keep(typed, parseLatitude(typed, record.placeText), record.latitudeNorthText,
              record.latitudeNorth);
}

AnswerVerdict recordHouseSystem(std::string_view typed, BirthRecord& record) {
  return take(parseHouseSystem(typed), record.houseSystem);
}

AnswerVerdict recordOutputMode(std::string_view typed, BirthRecord& record) {
  return take(parseOutputMode(typed), record.outputMode);
}

using T = TypedAnswers;

// clang-format off
// Screen row, label, blanks of a wipe from the input column, hint of row 18,
// typed answer, rule.
constexpr FormField kFields[] = {
    {4,  "Name",            0,  kNameHint,           &T::name,           recordName},
    {5,  "Date of birth",   37, kDateHint,           &T::date,           recordDate},
    {6,  "Time of birth",   28, kTimeHint,           &T::time,           recordTime},
    {7,  "Timezone east",   32, kTimeZoneHint,       &T::zone,           recordZone},
    {8,  "Daylight saving", 32, kDaylightSavingHint, &T::daylightSaving, recordDaylightSaving},
    {9,  "Place of birth",  0,  kPlaceHint,          &T::place,          recordPlace},
    {10, "Longitude east",  32, kLongitudeHint,      &T::longitude,      recordLongitude},
    {11, "Latitude north",  32, kLatitudeHint,       &T::latitude,       recordLatitude},
    {12, "House system",    37, kHouseSystemHint,    &T::houseSystem,    recordHouseSystem},
    {13, "Screen or print", 37, kOutputModeHint,     &T::output,         recordOutputMode},
    {15, "Data correct",    0,  kDataCorrectHint,    nullptr,            nullptr},
};
// clang-format on

// Every hint covers the one before it on row 18: 60 blanks clear the row, the
// two format hints are 18 characters, every later hint ends in column 63.
constexpr bool hintsCoverEachOther() {
  constexpr auto kFormWidth = static_cast<std::size_t>(console::kReportWidth);
  if (kFields[0].hint.size() != 60) return false;
  if (kFields[1].hint.size() != 18 || kFields[2].hint.size() != 18) return false;
  for (std::size_t i = 3; i < std::size(kFields); ++i) {
    if (kFields[i].hint.size() != kFormWidth) return false;
  }
  return true;
}
static_assert(hintsCoverEachOther());

// Only the last field, data correct, has no slot in the record.
constexpr bool onlyTheLastHasNoSlot() {
  for (std::size_t i = 0; i + 1 < std::size(kFields); ++i) {
    if (kFields[i].slot == nullptr || kFields[i].rule == nullptr) return false;
  }
  return kFields[std::size(kFields) - 1].slot == nullptr;
}
static_assert(onlyTheLastHasNoSlot());

}  // namespace

std::span<const FormField> formFields() noexcept { return kFields; }

std::optional<BirthRecord> recordOf(const TypedAnswers& typed) {
  BirthRecord record;
  for (const FormField& field : kFields) {
    if (field.rule == nullptr) break;
    if (!field.rule(typed.*field.slot, record).accepted) return std::nullopt;
  }
  return record;
}

}  // namespace velorin::entry
