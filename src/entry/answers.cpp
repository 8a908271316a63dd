#include "entry/answers.hpp"

#include <utility>

#include "entry/fields.hpp"

namespace velorin::entry {

bool recordAnswer(Answer field, std::string_view typed, BirthRecord& record) {
  // The text and value of a field whose answer a rule converts.
  const auto keep = [typed](const auto& result, std::string& text, auto& value) {
    if (!result.accepted) return false;
    text = std::string(recordedText(typed, result.echo));
    value = result.value;
    return true;
  };
  switch (field) {
    case Answer::name:
      record.nameText = std::string(parseName(typed).value);
      return true;
    case Answer::date: {
      const auto date = parseDate(typed);
      if (!date.accepted) return false;
      record.dateText = std::string(typed);
      record.day = date.value.day;
      record.month = date.value.month;
      record.year = date.value.year;
      return true;
    }
    case Answer::time:
      return keep(parseTime(typed), record.timeText, record.localTimeHours);
    case Answer::zone:
      return keep(parseTimeZone(typed), record.timeZoneText, record.timeZoneHours);
    case Answer::daylightSaving:
      return keep(parseDaylightSaving(typed), record.daylightSavingText,
                  record.daylightSavingHours);
    case Answer::place:
      record.placeText = std::string(parsePlace(typed).value);
      return true;
    case Answer::longitude:
      return keep(parseLongitude(typed, record.placeText), record.longitudeEastText,
                  record.longitudeEast);
    case Answer::latitude:
      return keep(parseLatitude(typed, record.placeText), record.latitudeNorthText,
                  record.latitudeNorth);
    case Answer::houseSystem: {
      const auto system = parseHouseSystem(typed);
      if (system.accepted) record.houseSystem = system.value;
      return system.accepted;
    }
    case Answer::output: {
      const auto output = parseOutputMode(typed);
      if (output.accepted) record.outputMode = output.value;
      return output.accepted;
    }
  }
  return false;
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
    if (!recordAnswer(field, answer, record)) return std::nullopt;
  }
  return record;
}

}  // namespace velorin::entry
