#include "entry/names.hpp"

#include <cmath>
#include <cstddef>
#include <utility>

#include "console/safe_text.hpp"
#include "console/utf8.hpp"
#include "entry/fields.hpp"
#include "maths/angle_math.hpp"

namespace velorin::entry {
namespace {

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

// The summer time an empty daylight-saving answer takes after a named zone.
int summerDefault(const ResolvedNames& names) {
  return names.zone && names.summerShown ? names.reading.summerMinutes : 0;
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

}  // namespace

bool mayNameZone(std::string_view typed) { return isNameText(typed, kZoneNameLimit); }

AnswerVerdict zoneOfName(std::string_view typed, Answering& a) {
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

std::optional<AnswerVerdict> summerOfZone(std::string_view typed, Answering& a) {
  const int summer = summerDefault(a.names);
  if (!typed.empty() || summer == 0) return std::nullopt;
  const std::string text = hoursMinutesText(summer);
  const auto result = parseDaylightSaving(text);
  if (!result.accepted) return AnswerVerdict{};
  a.record.daylightSavingText = text;
  a.record.daylightSavingHours = result.value;
  return AnswerVerdict{true, a.record.daylightSavingText};
}

std::optional<AnswerVerdict> placeOfZone(std::string_view typed, Answering& a) {
  a.names.place.reset();
  if (!typed.empty() || !a.names.zone || !a.names.zone->place) return std::nullopt;
  a.names.place = a.names.zone->place;
  a.record.placeText = a.names.place->name;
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
  return coordinateOfAtlas(a, &places::Place::latitudeNorth, parseLatitude,
                           a.record.latitudeNorthText, a.record.latitudeNorth);
}

void settleLocalMeanTime(Answering& a) {
  if (a.names.zone && a.names.reading.clockCase == places::ClockCase::kLocalMeanTime) {
    a.record.timeZoneHours = a.record.longitudeEast / 15.0;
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
                                 " there: the offset before the change is used"));
        break;
      case places::ClockCase::kRepeated:
        notes.push_back(noteLine(record.timeText +
                                 " occurred twice there: the earlier (summer time) one is used"));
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

}  // namespace velorin::entry
