#include "entry/answers.hpp"

#include <cmath>
#include <utility>

#include "console/console.hpp"
#include "console/safe_text.hpp"
#include "console/utf8.hpp"
#include "entry/fields.hpp"
#include "maths/angle_math.hpp"
#include "places/local_mean_time.hpp"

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

// The longest name the zone field takes: its wipe reaches no further.
constexpr std::size_t kZoneNameLimit = 32;

// A text a resolver may be asked: within `limit` characters, valid UTF-8 and
// no control character.
bool isNameText(std::string_view text, std::size_t limit) {
  if (text.empty() || characterCount(text) > limit) return false;
  for (std::size_t at = 0; at < text.size();) {
    const console::Utf8Character c = console::decodeCharacter(text, at);
    if (!c.valid || c.length == 0) return false;
    if (console::isControlCharacter(c.character)) return false;
    at += c.length;
  }
  return true;
}

// The birth's local clock reading, from the date and time answered before.
places::LocalTime localTimeOf(const BirthRecord& record) {
  const long minutes = std::lround(record.localTimeHours * 60.0);
  return places::LocalTime{static_cast<int>(record.year), static_cast<int>(record.month),
                           static_cast<int>(record.day), static_cast<int>(minutes / 60),
                           static_cast<int>(minutes % 60)};
}

// Minutes as h.mm, the way the form reads hours: 90 is "1.30".
std::string hoursMinutesText(long minutes) {
  std::string text = std::to_string(minutes / 60) + ".";
  text += static_cast<char>('0' + minutes % 60 / 10);
  text += static_cast<char>('0' + minutes % 10);
  return text;
}

// Decimal degrees as the dd.mm answer of the form, rounded to the minute:
// -0.1257 is "-0.08".
std::string degreesMinutesText(double degrees) {
  const long minutes = std::lround(std::fabs(degrees) * 60.0);
  return (degrees < 0 && minutes > 0 ? "-" : "") + hoursMinutesText(minutes);
}

// A summer time the daylight-saving field can hold: 0, .30, 1, 1.30 or 2.
bool isShownSummer(int minutes) { return minutes >= 0 && minutes <= 120 && minutes % 30 == 0; }

// Before standard time the zone's hours are the birthplace's own mean time,
// known once the longitude is.
void settleLocalMeanTime(Answering& a) {
  if (a.names.zone && a.names.reading.clockCase == places::ClockCase::kLocalMeanTime) {
    a.record.timeZoneHours =
        places::localMeanTimeHours(a.record.longitudeEast, a.names.reading.offsetMinutes);
  }
}

// The atlas's place of the recorded place answer: the zone's place when the
// place was taken from it.
std::optional<places::Place> placeOfAnswer(const Answering& a) {
  if (a.names.place) return a.names.place;
  if (!isNameText(a.record.placeText, a.record.placeText.size())) return std::nullopt;
  return a.resolver.placeNamed(a.record.placeText);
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
// place, read at the birth's local date and time.
AnswerVerdict recordZone(std::string_view typed, Answering& a) {
  const auto number = parseTimeZone(typed);
  if (number.accepted || !isNameText(typed, kZoneNameLimit)) {
    return keep(typed, number, a.record.timeZoneText, a.record.timeZoneHours);
  }
  std::optional<places::ZoneName> zone = a.resolver.zoneNamed(typed);
  if (!zone) return {};
  const std::optional<places::ZoneReading> reading =
      a.resolver.readZone(zone->zone, localTimeOf(a.record));
  if (!reading) return {};
  a.names.zone = std::move(zone);
  a.names.reading = *reading;
  a.names.summerShown = reading->clockCase != places::ClockCase::kLocalMeanTime &&
                        isShownSummer(reading->summerMinutes);
  const int standard = reading->offsetMinutes - (a.names.summerShown ? reading->summerMinutes : 0);
  a.record.timeZoneText = std::string(typed);
  a.record.timeZoneHours = standard / 60.0;
  return {true, {}};
}

// After a named zone an empty answer takes the summer time in force then.
AnswerVerdict recordDaylightSaving(std::string_view typed, Answering& a) {
  const int summer = a.names.summerShown ? a.names.reading.summerMinutes : 0;
  if (!typed.empty() || !a.names.zone || summer == 0) {
    return keep(typed, parseDaylightSaving(typed), a.record.daylightSavingText,
                a.record.daylightSavingHours);
  }
  const std::string text = hoursMinutesText(summer);
  const auto result = parseDaylightSaving(text);
  if (!result.accepted) return {};
  a.record.daylightSavingText = text;
  a.record.daylightSavingHours = result.value;
  return {true, a.record.daylightSavingText};
}

// After a zone given as a place, an empty answer is that place.
AnswerVerdict recordPlace(std::string_view typed, Answering& a) {
  if (typed.empty() && a.names.zone && a.names.zone->place) {
    a.names.place = a.names.zone->place;
    a.record.placeText = a.names.place->name;
    return {true, a.record.placeText};
  }
  a.names.place.reset();
  const auto place = parsePlace(typed);
  a.record.placeText = std::string(place.value);
  return {place.accepted, place.echo};
}

// An empty coordinate, refused after a place given, takes that coordinate of
// a place the atlas knows, echoed to the minute as a typed answer would be.
template <typename Parse>
AnswerVerdict coordinateOfAtlas(Answering& a, double places::Place::*coordinate, Parse parse,
                                std::string& text, double& value) {
  const std::optional<places::Place> place = placeOfAnswer(a);
  if (!place) return {};
  std::string degrees = degreesMinutesText((*place).*coordinate);
  const auto result = parse(degrees, a.record.placeText);
  if (!result.accepted) return {};
  a.names.place = place;
  text = std::move(degrees);
  value = result.value;
  return {true, text};
}

bool takesAtlasCoordinate(std::string_view typed, const Answering& a) {
  return typed.empty() && a.record.placeText != "-";
}

AnswerVerdict recordLongitude(std::string_view typed, Answering& a) {
  AnswerVerdict verdict;
  if (takesAtlasCoordinate(typed, a)) {
    verdict = coordinateOfAtlas(a, &places::Place::longitudeEast, parseLongitude,
                                a.record.longitudeEastText, a.record.longitudeEast);
  } else {
    verdict = keep(typed, parseLongitude(typed, a.record.placeText), a.record.longitudeEastText,
                   a.record.longitudeEast);
    a.names.longitudeTyped = verdict.accepted;
  }
  if (verdict.accepted) settleLocalMeanTime(a);
  return verdict;
}

AnswerVerdict recordLatitude(std::string_view typed, Answering& a) {
  if (takesAtlasCoordinate(typed, a)) {
    return coordinateOfAtlas(a, &places::Place::latitudeNorth, parseLatitude,
                             a.record.latitudeNorthText, a.record.latitudeNorth);
  }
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

// Signed hours as h.mm to the minute: "+1.00", "-0.09", "0.00".
std::string signedHoursText(double hours) {
  const long minutes = std::lround(hours * 60.0);
  if (minutes == 0) return "0.00";
  return (minutes < 0 ? "-" : "+") + hoursMinutesText(minutes < 0 ? -minutes : minutes);
}

// Degrees and minutes with their hemisphere: "51.31 N".
std::string hemisphereText(double degrees, char positive, char negative) {
  std::string text = degreesMinutesText(std::fabs(degrees));
  text += ' ';
  text += degrees < 0 ? negative : positive;
  return text;
}

// The first 79 characters of a note, and no more bytes than a report line
// holds.
std::string noteLine(std::string text) {
  constexpr std::size_t kNoteColumns = 79;
  constexpr std::size_t kNoteBytes = 252;
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!console::isContinuation(static_cast<unsigned char>(text[i]))) {
      if (seen == kNoteColumns || i + 4 > kNoteBytes) {
        text.resize(i);
        break;
      }
      ++seen;
    }
  }
  return text;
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
  // After a named zone the default announced is the summer time an empty
  // answer takes; every hint of a form of numbers stays as it is.
  const int summer = a.names.summerShown ? a.names.reading.summerMinutes : 0;
  if (field.rule != recordDaylightSaving || !a.names.zone || summer == 0) return field.hint;
  const std::string value = hoursMinutesText(summer);
  scratch.assign(field.hint);
  scratch.replace(scratch.size() - value.size(), value.size(), value);
  return scratch;
}

std::vector<std::string> nameNotes(const ResolvedNames& names, const BirthRecord& record) {
  std::vector<std::string> notes;
  if (names.zone) {
    notes.push_back(noteLine("Zone " + names.zone->zone + " (" + names.reading.abbreviation +
                             "): timezone " + signedHoursText(record.timeZoneHours) +
                             ", daylight saving " +
                             hoursMinutesText(std::lround(record.daylightSavingHours * 60.0))));
    switch (names.reading.clockCase) {
      case places::ClockCase::kLocalMeanTime:
        notes.push_back(noteLine("Before standard time there: local mean time " +
                                 signedHoursText(record.timeZoneHours) + " from the longitude"));
        break;
      case places::ClockCase::kSkipped:
        notes.push_back(noteLine("The clocks skipped " + record.timeText +
                                 " there: " + std::string(places::kClockChangeRule.skippedNote)));
        break;
      case places::ClockCase::kRepeated:
        notes.push_back(noteLine(record.timeText + " occurred twice there: " +
                                 std::string(places::kClockChangeRule.repeatedNote)));
        break;
      case places::ClockCase::kOrdinary:
        break;
    }
  }
  if (names.place) {
    const places::Place& place = *names.place;
    std::string which = place.name;
    for (const std::string* part : {&place.state, &place.country}) {
      if (!part->empty()) which += ", " + *part;
    }
    // The coordinates the chart is drawn for: a typed one may differ from the
    // atlas's.
    const std::string typed = "typed ";
    notes.push_back(noteLine("Place " + which + ": " + (names.latitudeTyped ? typed : "") +
                             hemisphereText(maths::radToDeg(record.latitudeNorth), 'N', 'S') +
                             ", " + (names.longitudeTyped ? typed : "") +
                             hemisphereText(record.longitudeEast, 'E', 'W')));
  }
  return notes;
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
