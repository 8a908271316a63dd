#include "entry/names.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "console/console.hpp"
#include "console/safe_text.hpp"
#include "console/utf8.hpp"
#include "entry/fields.hpp"
#include "maths/angle_math.hpp"
#include "places/local_mean_time.hpp"
#include "places/name_key.hpp"

namespace velorin::entry {
namespace {

// The longest name the zone field takes: as long as any answer.
constexpr auto kZoneNameLimit = static_cast<std::size_t>(console::kMaxAnswerLength);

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

// The summer time an empty daylight-saving answer takes after a named zone.
int summerDefault(const ResolvedNames& names) {
  return names.zone && names.summerShown ? names.reading.summerMinutes : 0;
}

// The zone answer as the zone named and its reading at the birth give it:
// the standard time in the zone field, the summer time (when the field can
// hold it) left to the daylight-saving field.
void adoptZone(places::ZoneName zone, const places::ZoneReading& reading, std::string_view text,
               Answering& a) {
  a.names.zone = std::move(zone);
  a.names.reading = reading;
  a.names.summerShown = reading.clockCase != places::ClockCase::kLocalMeanTime &&
                        isShownSummer(reading.summerMinutes);
  const int standard = reading.offsetMinutes - (a.names.summerShown ? reading.summerMinutes : 0);
  a.record.timeZoneText = std::string(text);
  a.record.timeZoneHours = standard / 60.0;
}

// The summer time a daylight-saving answer left empty takes after a named
// zone, into the record; false when the field cannot hold it.
bool takeSummerDefault(Answering& a) {
  const int summer = summerDefault(a.names);
  const std::string text = summer == 0 ? std::string() : hoursMinutesText(summer);
  const auto result = parseDaylightSaving(text);
  if (!result.accepted) return false;
  a.record.daylightSavingText = std::string(recordedText(text, result.echo));
  a.record.daylightSavingHours = result.value;
  return true;
}

// The offset the chart uses, in minutes east.
long chartOffsetMinutes(const BirthRecord& record) {
  return std::lround((record.timeZoneHours + record.daylightSavingHours) * 60.0);
}

// After both coordinates came from the atlas: with the zone and the daylight
// saving left empty the place's zone is read as if its name had been the
// zone answer; else the place's zone is kept for a note when it differs from
// the zone in use. False when the place's zone cannot be read.
bool settlePlaceZone(Answering& a) {
  a.names.placeReading.reset();
  const places::Place& place = *a.names.place;
  a.names.placeInZone = a.names.zone && a.resolver.sameZone(a.names.zone->zone, place.zone);
  if (a.names.placeInZone) return true;
  const std::optional<places::ZoneReading> reading =
      a.resolver.readZone(place.zone, localTimeOf(a.record));
  if (!reading) return false;
  if (!a.names.zone && a.names.zoneLeftEmpty && a.names.summerLeftEmpty) {
    const std::string text = a.record.placeText;
    adoptZone(places::ZoneName{place.zone, place}, *reading, text, a);
    if (!takeSummerDefault(a)) return false;
    settleLocalMeanTime(a);
    return true;
  }
  const bool differs =
      a.names.zone.has_value() || reading->offsetMinutes != chartOffsetMinutes(a.record);
  if (differs) a.names.placeReading = reading;
  return true;
}

// The atlas's place of the recorded place answer: the zone's place when the
// place was taken from it.
std::optional<places::Place> placeOfAnswer(const Answering& a) {
  if (a.names.place) return a.names.place;
  if (!isNameText(a.record.placeText, a.record.placeText.size())) return std::nullopt;
  return a.resolver.placeNamed(a.record.placeText);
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

// Characters of a note: every one takes one column.
constexpr std::size_t kNoteColumns = 79;

// A note whose tail holds its values: the head is cut so the tail stays whole.
std::string withHead(std::string_view head, const std::string& tail) {
  const std::size_t room = kNoteColumns - std::min(kNoteColumns, characterCount(tail));
  std::size_t seen = 0;
  std::size_t end = 0;
  for (; end < head.size(); ++end) {
    if (console::isContinuation(static_cast<unsigned char>(head[end]))) continue;
    if (seen++ == room) break;
  }
  return noteLine(std::string(head.substr(0, end)) + tail);
}

// The first of the wordings that fits a note line; else the last one, cut
// before the tail that holds its values.
std::string fitted(std::initializer_list<std::string> wordings, const std::string& tail) {
  for (const std::string& wording : wordings) {
    if (characterCount(wording) <= kNoteColumns) return noteLine(wording);
  }
  const std::string& last = *(wordings.end() - 1);
  return withHead(std::string_view(last).substr(0, last.size() - tail.size()), tail);
}

// h.mm of a daylight saving in hours.
std::string summerText(double hours) { return hoursMinutesText(std::lround(hours * 60.0)); }

// The zone with the timezone and daylight saving the chart uses; a daylight
// saving typed after the zone is marked so, with the database's on a line of
// its own when they differ.
void addZoneNotes(const ResolvedNames& names, const BirthRecord& record,
                  std::vector<std::string>& notes) {
  const std::string zone = "Zone " + names.zone->zone;
  const std::string values = ": timezone " + signedHoursText(record.timeZoneHours) +
                             ", daylight saving " + summerText(record.daylightSavingHours) +
                             (names.summerTyped ? " typed" : "");
  notes.push_back(
      fitted({zone + " (" + names.reading.abbreviation + ")" + values, zone + values}, values));
  const int fromDatabase = summerDefault(names);
  if (names.summerTyped && fromDatabase != std::lround(record.daylightSavingHours * 60.0)) {
    notes.push_back(
        noteLine("The database's daylight saving then: " + hoursMinutesText(fromDatabase)));
  }
}

// Where local mean time comes from: the longitude, and a day more or less
// where the database keeps the calendar of the date line's other side.
std::string meanTimeSource(const BirthRecord& record) {
  const double longitudeHours = record.longitudeEast / 15.0;
  const double days = std::round((record.timeZoneHours - longitudeHours) / 24.0);
  if (days == 0) return " from the longitude";
  return days > 0 ? ", the longitude's plus a day" : ", the longitude's less a day";
}

// What a local time that is no ordinary one of the zone means for the chart.
std::string clockNote(places::ClockCase clockCase, const BirthRecord& record) {
  switch (clockCase) {
    case places::ClockCase::kLocalMeanTime:
      return noteLine("Before standard time there: local mean time " +
                      signedHoursText(record.timeZoneHours) + meanTimeSource(record));
    case places::ClockCase::kSkipped:
      return noteLine("The clocks skipped " + record.timeText +
                      " there: " + std::string(places::kClockChangeRule.skippedNote));
    case places::ClockCase::kRepeated:
      return noteLine(record.timeText + " occurred twice there: " +
                      std::string(places::kClockChangeRule.repeatedNote));
    case places::ClockCase::kOrdinary:
      break;
  }
  return {};
}

// The city a zone is named after and whose clocks it keeps: "Chicago" for
// America/Chicago, "Port of Spain" for America/Port_of_Spain.
std::string zoneCity(std::string_view zone) {
  std::string city(zone.substr(zone.rfind('/') + 1));
  std::replace(city.begin(), city.end(), '_', ' ');
  return city;
}

// The name a place's namesakes share: the atlas's, or the name as typed
// where the answer found it by another ("Washington" for Washington D.C.,
// "München" for Munich).
std::string namesakesName(const places::Place& place, std::string_view answer) {
  std::string_view typed = answer.substr(0, answer.find(','));
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  if (places::nameKey(typed) == places::nameKey(place.name)) return place.name;
  return std::string(typed);
}

// The second line of the note on the clocks before 1970.
constexpr std::string_view kLocalPractice =
    "Local practice may have differed; a typed daylight saving overrides it.";

// Before 1970 the database keeps one location's clocks for a whole zone (the
// location zone.tab gives, the city of its name): a birth elsewhere in the
// zone, read by the zone's clocks, may not have kept them.
bool keepsAnotherCitysClocks(const ResolvedNames& names, const BirthRecord& record) {
  if (!names.zone || !names.place || record.year >= 1970) return false;
  if (names.reading.clockCase == places::ClockCase::kLocalMeanTime) return false;
  if (names.zone->zone != names.place->zone && !names.placeInZone) return false;
  return places::nameKey(names.place->name) != places::nameKey(zoneCity(names.place->zone));
}

// The place with the coordinates the chart is drawn for, each typed one
// marked so; the state and the country are shortened before a value is lost:
// first a state that repeats the name, then a long country name.
std::string placeNote(const ResolvedNames& names, const BirthRecord& record) {
  const places::Place& place = *names.place;
  const std::string typed = "typed ";
  const std::string values = ": " + (names.latitudeTyped ? typed : "") +
                             hemisphereText(maths::radToDeg(record.latitudeNorth), 'N', 'S') +
                             ", " + (names.longitudeTyped ? typed : "") +
                             hemisphereText(record.longitudeEast, 'E', 'W');
  const auto key = places::nameKey(place.name);
  const auto stateKey = places::nameKey(place.state);
  const bool stateRepeats = key && stateKey && stateKey->find(*key) != std::string::npos;
  const auto joined = [&](bool withState, const std::string& country) {
    std::string which = "Place " + place.name;
    if (withState && !place.state.empty()) which += ", " + place.state;
    if (!country.empty()) which += ", " + country;
    return which;
  };
  const std::string& code = place.countryCode.empty() ? place.country : place.countryCode;
  for (const std::string& which :
       {joined(true, place.country), joined(!stateRepeats, place.country),
        joined(!stateRepeats, code), joined(!stateRepeats, ""), joined(false, code)}) {
    if (characterCount(which + values) <= kNoteColumns) return noteLine(which + values);
  }
  return withHead(joined(false, code), values);
}

// Whether every text the user typed into the record is ASCII.
bool typedInAscii(const BirthRecord& record) {
  for (const std::string* text :
       {&record.nameText, &record.dateText, &record.timeText, &record.timeZoneText,
        &record.daylightSavingText, &record.placeText, &record.longitudeEastText,
        &record.latitudeNorthText}) {
    for (const char c : *text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
  }
  return true;
}

}  // namespace

bool mayNameZone(std::string_view typed) { return isNameText(typed, kZoneNameLimit); }

AnswerVerdict zoneOfName(std::string_view typed, Answering& a) {
  std::optional<places::ZoneName> zone = a.resolver.zoneNamed(typed);
  if (!zone) return {};
  const std::optional<places::ZoneReading> reading =
      a.resolver.readZone(zone->zone, localTimeOf(a.record));
  if (!reading) return {};
  adoptZone(std::move(*zone), *reading, typed, a);
  return {true, {}};
}

std::optional<AnswerVerdict> summerOfZone(std::string_view typed, Answering& a) {
  if (!typed.empty() || summerDefault(a.names) == 0) return std::nullopt;
  if (!takeSummerDefault(a)) return AnswerVerdict{};
  return AnswerVerdict{true, a.record.daylightSavingText};
}

std::optional<AnswerVerdict> placeOfZone(std::string_view typed, Answering& a) {
  a.names.place.reset();
  if (!typed.empty() || !a.names.zone || !a.names.zone->place) return std::nullopt;
  // the place as the zone answer named it, so that typed again it is the same
  a.names.place = a.names.zone->place;
  a.record.placeText = a.record.timeZoneText;
  return AnswerVerdict{true, a.record.placeText};
}

bool takesAtlasCoordinate(std::string_view typed, const Answering& a) {
  return typed.empty() && a.record.placeText != "-";
}

AnswerVerdict longitudeOfAtlas(Answering& a) {
  return coordinateOfAtlas(a, &places::Place::longitudeEast, parseLongitude,
                           a.record.longitudeEastText, a.record.longitudeEast);
}

AnswerVerdict latitudeOfAtlas(Answering& a) {
  const std::string latitudeText = a.record.latitudeNorthText;
  const double latitude = a.record.latitudeNorth;
  AnswerVerdict verdict = coordinateOfAtlas(a, &places::Place::latitudeNorth, parseLatitude,
                                            a.record.latitudeNorthText, a.record.latitudeNorth);
  if (!verdict.accepted || a.names.longitudeTyped) return verdict;
  const bool hadZone = a.names.zone.has_value();
  if (!settlePlaceZone(a)) {
    a.record.latitudeNorthText = latitudeText;
    a.record.latitudeNorth = latitude;
    return {};
  }
  verdict.zoneRefilled = !hadZone && a.names.zone.has_value();
  return verdict;
}

void settleLocalMeanTime(Answering& a) {
  if (a.names.zone && a.names.reading.clockCase == places::ClockCase::kLocalMeanTime) {
    a.record.timeZoneHours =
        places::localMeanTimeHours(a.record.longitudeEast, a.names.reading.offsetMinutes);
  }
}

std::string_view summerHint(std::string_view hint, const Answering& a, std::string& scratch) {
  const int summer = summerDefault(a.names);
  if (summer == 0) return hint;
  const std::string value = hoursMinutesText(summer);
  scratch.assign(hint);
  scratch.replace(scratch.size() - value.size(), value.size(), value);
  return scratch;
}

std::vector<std::string> nameNotes(const ResolvedNames& names, const BirthRecord& record) {
  std::vector<std::string> notes;
  if (names.zone) {
    addZoneNotes(names, record, notes);
    if (std::string clocks = clockNote(names.reading.clockCase, record); !clocks.empty()) {
      notes.push_back(std::move(clocks));
    }
  }
  if (names.place) {
    const places::Place& place = *names.place;
    if (keepsAnotherCitysClocks(names, record)) {
      notes.push_back(noteLine("Before 1970 the database keeps the clocks of " +
                               zoneCity(place.zone) + " for the whole zone."));
      notes.push_back(noteLine(std::string(kLocalPractice)));
    }
    notes.push_back(placeNote(names, record));
    if (place.namesakes > 1) {
      notes.push_back(withHead("1 of " + std::to_string(place.namesakes) + " named " +
                                   namesakesName(place, record.placeText),
                               ": add a state or country"));
    }
    if (names.placeReading) {
      const bool named = names.zone.has_value();
      const std::string tail =
          " keeps " + place.zone + ", " +
          signedHoursText(names.placeReading->offsetMinutes / 60.0) + " then; the chart uses " +
          signedHoursText(static_cast<double>(chartOffsetMinutes(record)) / 60.0) +
          (named ? "" : " as typed");
      notes.push_back(withHead(record.placeText, tail));
    }
  }
  // A report whose typed texts are all ASCII stays so: the atlas's letters
  // beyond it ("Île-de-France") would stop a printer of a narrow code page.
  if (typedInAscii(record)) {
    for (std::string& note : notes) note = places::asciiSpelling(note);
  }
  return notes;
}

}  // namespace velorin::entry
