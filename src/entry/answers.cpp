#include "entry/answers.hpp"

#include "console/console.hpp"
#include "entry/fields.hpp"
#include "entry/names.hpp"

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

AnswerVerdict recordName(std::string_view typed, Answering& a) {
  const auto name = parseName(typed);
  a.record.nameText = std::string(name.value);
  return {name.accepted, name.echo};
}

AnswerVerdict recordDate(std::string_view typed, Answering& a) {
  const auto date = parseDate(typed);
  if (date.accepted) {
    a.record.dateText = std::string(typed);
    a.record.day = date.value.day;
    a.record.month = date.value.month;
    a.record.year = date.value.year;
  }
  return {date.accepted, date.echo};
}

AnswerVerdict recordTime(std::string_view typed, Answering& a) {
  return keep(typed, parseTime(typed), a.record.timeText, a.record.localTimeHours);
}

// A number as ever; only an answer refused as a number may name a zone or a
// place.
AnswerVerdict recordZone(std::string_view typed, Answering& a) {
  a.names.zoneLeftEmpty = typed.empty();
  const auto number = parseTimeZone(typed);
  if (number.accepted || !mayNameZone(typed)) {
    return keep(typed, number, a.record.timeZoneText, a.record.timeZoneHours);
  }
  return zoneOfName(typed, a);
}

AnswerVerdict recordDaylightSaving(std::string_view typed, Answering& a) {
  a.names.summerLeftEmpty = typed.empty();
  a.names.summerTyped = !typed.empty() && a.names.zone.has_value();
  if (const auto named = summerOfZone(typed, a)) return *named;
  return keep(typed, parseDaylightSaving(typed), a.record.daylightSavingText,
              a.record.daylightSavingHours);
}

AnswerVerdict recordPlace(std::string_view typed, Answering& a) {
  if (const auto named = placeOfZone(typed, a)) return *named;
  const auto place = parsePlace(typed);
  a.record.placeText = std::string(place.value);
  return {place.accepted, place.echo};
}

// An empty coordinate after a place is the atlas's.
AnswerVerdict recordLongitude(std::string_view typed, Answering& a) {
  AnswerVerdict verdict;
  if (takesAtlasCoordinate(typed, a)) {
    verdict = longitudeOfAtlas(a);
  } else {
    verdict = keep(typed, parseLongitude(typed, a.record.placeText), a.record.longitudeEastText,
                   a.record.longitudeEast);
    a.names.longitudeTyped = verdict.accepted;
  }
  if (verdict.accepted) settleLocalMeanTime(a);
  return verdict;
}

AnswerVerdict recordLatitude(std::string_view typed, Answering& a) {
  if (takesAtlasCoordinate(typed, a)) return latitudeOfAtlas(a);
  const AnswerVerdict verdict = keep(typed, parseLatitude(typed, a.record.placeText),
                                     a.record.latitudeNorthText, a.record.latitudeNorth);
  a.names.latitudeTyped = verdict.accepted;
  return verdict;
}

AnswerVerdict recordHouseSystem(std::string_view typed, Answering& a) {
  return take(parseHouseSystem(typed), a.record.houseSystem);
}

AnswerVerdict recordOutputMode(std::string_view typed, Answering& a) {
  return take(parseOutputMode(typed), a.record.outputMode);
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

std::string_view hintOf(const FormField& field, const Answering& a, std::string& scratch) {
  // Only the daylight-saving default may follow a named zone; every hint of a
  // form of numbers stays as it is.
  if (field.rule != recordDaylightSaving) return field.hint;
  return summerHint(field.hint, a, scratch);
}

std::optional<BirthRecord> recordOf(const TypedAnswers& typed) {
  return recordOf(typed, places::NoResolver{});
}

std::optional<BirthRecord> recordOf(const TypedAnswers& typed, const places::Resolver& resolver) {
  BirthRecord record;
  Answering answering{record, resolver};
  for (const FormField& field : kFields) {
    if (field.rule == nullptr) break;
    if (!field.rule(typed.*field.slot, answering).accepted) return std::nullopt;
  }
  record.nameNotes = nameNotes(answering.names, record);
  return record;
}

}  // namespace velorin::entry
