#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "entry/birth_record.hpp"

// The accepted answers of the entry form made into the BirthRecord: every
// recorded text and every converted value of a record comes from here.
namespace velorin::entry {

// The first ten fields of the form, in the order they are asked.
enum class Answer {
  name,
  date,
  time,
  zone,
  daylightSaving,
  place,
  longitude,
  latitude,
  houseSystem,
  output
};

// The verdict of a field's rule on a typed answer.
struct AnswerVerdict {
  bool accepted = false;
  std::string_view echo{};  // written over the typed answer; empty: it stays as typed
};

// Reads one typed answer by its field's rule into the record: the recorded
// text and the converted value. Longitude and latitude read the recorded
// place, so the place comes first. A rejected answer leaves the record as it
// was.
AnswerVerdict recordAnswer(Answer field, std::string_view typed, BirthRecord& record);

// The first ten answers as typed (house system and output as their letters).
struct TypedAnswers {
  std::string name;
  std::string date;
  std::string time;
  std::string zone;
  std::string daylightSaving;
  std::string place;
  std::string longitude;
  std::string latitude;
  std::string houseSystem;
  std::string output;
};

// The record of the answers, each read by recordAnswer in order; nothing when
// a rule rejects its answer.
[[nodiscard]] std::optional<BirthRecord> recordOf(const TypedAnswers& typed);

}  // namespace velorin::entry
