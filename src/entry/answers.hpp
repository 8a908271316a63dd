#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "entry/birth_record.hpp"
#include "places/resolver.hpp"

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
  std::string_view echo{};    // written over the typed answer; empty: it stays as typed
  bool zoneRefilled = false;  // the zone and daylight-saving rows now hold other texts
};

// What the names among the answers resolved to, while the form is filled in.
struct ResolvedNames {
  std::optional<places::ZoneName> zone;  // set when the zone answer was a name
  places::ZoneReading reading;           // the zone's reading at the birth's local time
  bool summerShown = false;      // the reading's summer time is one the daylight-saving field holds
  bool zoneLeftEmpty = false;    // the zone answer was empty
  bool summerLeftEmpty = false;  // the daylight-saving answer was empty
  bool summerTyped = false;      // a daylight saving typed after a named zone
  std::optional<places::Place> place;  // the place of the zone answer, or of the coordinates
  bool longitudeTyped = false;         // the longitude is the typed one, not the atlas's
  bool latitudeTyped = false;          // the latitude is the typed one, not the atlas's
  bool placeInZone = false;  // the place's own zone is the zone in use, maybe by another name
  // The place's own zone at the birth, when the atlas gave the coordinates and
  // the zone in use is another one or another offset.
  std::optional<places::ZoneReading> placeReading;
};

// The answers of one form: the record they go into, the resolver of the names
// that only an answer refused as a number may be, and what those resolved to.
struct Answering {
  BirthRecord& record;
  const places::Resolver& resolver;
  ResolvedNames names{};
};

// A field's rule: reads one typed answer into the record, the recorded text
// and the converted value. A rejected answer leaves the record as it was.
using AnswerRule = AnswerVerdict (*)(std::string_view typed, Answering& answering);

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

// The hint a field shows on row 18 while it is asked: its own, but after a
// named zone the daylight-saving default is the summer time then in force,
// made in `scratch`.
[[nodiscard]] std::string_view hintOf(const FormField& field, const Answering& answering,
                                      std::string& scratch);

// The record of the answers, each read by its field's rule in order, names
// resolved by `resolver` (none by the first form); nothing when a rule
// rejects its answer.
[[nodiscard]] std::optional<BirthRecord> recordOf(const TypedAnswers& typed);
[[nodiscard]] std::optional<BirthRecord> recordOf(const TypedAnswers& typed,
                                                  const places::Resolver& resolver);

}  // namespace velorin::entry
