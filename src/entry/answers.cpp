#include "entry/answers.hpp"

#include <utility>

#include "entry/fields.hpp"

namespace velorin::entry {

AnswerVerdict recordAnswer(Answer field, std::string_view typed, BirthRecord& record) {
  // The text and value of a field whose answer a rule converts.
  const auto keep = [typed](const auto& result, std::string& text, auto& value) {
    if (result.accepted) {
      text = std::string(recordedText(typed, result.echo));
      value = result.value;
    }
    return AnswerVerdict{result.accepted, result.echo};
  };
  // The value of a field that keeps no text of its own.
  const auto take = [](const auto& result, auto& value) {
    if (result.accepted) value = result.value;
    return AnswerVerdict{result.accepted, result.echo};
  };
  switch (field) {
    case Answer::name: {
      const auto name = parseName(typed);
      record.nameText = std::string(name.value);
      return {name.accepted, name.echo};
    }
    case Answer::date: {
      const auto date = parseDate(typed);
      if (date.accepted) {
        record.dateText = std::string(typed);
        record.day = date.value.day;
        record.month = date.value.month;
        record.year = date.value.year;
      }
      return {date.accepted, date.echo};
    }
    case Answer::time:
      return keep(parseTime(typed), record.timeText, record.localTimeHours);
    case Answer::zone:
      return keep(parseTimeZone(typed), record.timeZoneText, record.timeZoneHours);
    case Answer::daylightSaving:
      return keep(parseDaylightSaving(typed), record.daylightSavingText,
                  record.daylightSavingHours);
    case Answer::place: {
      const auto place = parsePlace(typed);
      record.placeText = std::string(place.value);
      return {place.accepted, place.echo};
    }
    case Answer::longitude:
      return keep(parseLongitude(typed, record.placeText), record.longitudeEastText,
                  record.longitudeEast);
    case Answer::latitude:
      return keep(parseLatitude(typed, record.placeText), record.latitudeNorthText,
                  record.latitudeNorth);
    case Answer::houseSystem:
      return take(parseHouseSystem(typed), record.houseSystem);
    case Answer::output:
      return take(parseOutputMode(typed), record.outputMode);
  }
  return {};
}

std::optional<BirthRecord> recordOf(const TypedAnswers& typed) {
  const std::pair<Answer, const std::string&> kAnswers[] = {
      {Answer::name, typed.name},
      {Answer::date, typed.date},
      {Answer::time, typed.time},
      {Answer::zone, typed.zone},
      {Answer::daylightSaving, typed.daylightSaving},
      {Answer::place, typed.place},
      {Answer::longitude, typed.longitude},
      {Answer::latitude, typed.latitude},
      {Answer::houseSystem, typed.houseSystem},
      {Answer::output, typed.output},
  };
  BirthRecord record;
  for (const auto& [field, answer] : kAnswers) {
    if (!recordAnswer(field, answer, record).accepted) return std::nullopt;
  }
  return record;
}

}  // namespace velorin::entry
