#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "entry/birth_record.hpp"

// The accepted answers of the entry form made into the BirthRecord: every
// recorded text and every converted value of a record comes from here.
namespace velorin::entry {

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

// The verdict of a field's rule on a typed answer.
struct AnswerVerdict {
  bool accepted = false;
  std::string_view echo{};  // written over the typed answer; empty: it stays as typed
};

// A field's rule: reads one typed answer into the record, the recorded text
// and the converted value. A rejected answer leaves the record as it was.
using AnswerRule = AnswerVerdict (*)(std::string_view typed, BirthRecord& record);

// One field of the form: where it stands, what it asks and where its answer
// goes.
struct FormField {
  int row;                          // screen row of the label and the answer
  std::string_view label;           // from column 1, before ": "
  std::size_t wipeWidth;            // blanks of a wipe from the input column; 0: never wiped
  std::string_view hint;            // row 18 while the field is asked
  std::string TypedAnswers::*slot;  // the typed answer; null for data correct
  AnswerRule rule;                  // null for data correct
};

// The eleven fields in the order they are asked: the ten answers of the
// record (longitude and latitude read the recorded place, so the place comes
// first), then data correct, the one without a slot.
[[nodiscard]] std::span<const FormField> formFields() noexcept;

// The record of the answers, each read by its field's rule in order; nothing
// when a rule rejects its answer.
[[nodiscard]] std::optional<BirthRecord> recordOf(const TypedAnswers& typed);

}  // namespace velorin::entry
