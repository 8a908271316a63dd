#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/answers.hpp"
#include "entry/birth_record.hpp"

// The rules of the answers the form refuses as numbers but the resolver knows
// as names, and the notes that say what those names resolved to. Every rule
// here acts only where a rule of numbers refused or left the answer empty.
namespace velorin::entry {

// Whether a zone answer refused as a number may be asked of the resolver:
// within the field, valid UTF-8 and no control character.
[[nodiscard]] bool mayNameZone(std::string_view typed);

// A zone answer refused as a number, read as a zone or a place at the birth's
// local date and time; refused when the resolver knows no such name or
// cannot read the zone then.
[[nodiscard]] AnswerVerdict zoneOfName(std::string_view typed, Answering& answering);

// The daylight-saving answer as the named zone decides it: an empty answer
// after a zone with summer time then takes that summer time; nothing when the
// rule of numbers reads the answer.
[[nodiscard]] std::optional<AnswerVerdict> summerOfZone(std::string_view typed,
                                                        Answering& answering);

// The place answer as the zone decides it: after a zone given as a place an
// empty answer is that place; nothing when the rule of numbers reads it.
[[nodiscard]] std::optional<AnswerVerdict> placeOfZone(std::string_view typed,
                                                       Answering& answering);

// Whether an answer of a coordinate asks the atlas: it is empty after a place.
[[nodiscard]] bool takesAtlasCoordinate(std::string_view typed, const Answering& answering);

// The longitude or latitude of the recorded place as the atlas gives it,
// echoed to the minute as a typed answer would be; refused when the atlas
// does not know the place.
[[nodiscard]] AnswerVerdict longitudeOfAtlas(Answering& answering);
[[nodiscard]] AnswerVerdict latitudeOfAtlas(Answering& answering);

// Before standard time a named zone's hours are the birthplace's own mean
// time, known once the longitude is.
void settleLocalMeanTime(Answering& answering);

// The hint of the daylight-saving field: after a named zone with summer time
// the default announced is that summer time, made in `scratch`.
[[nodiscard]] std::string_view summerHint(std::string_view hint, const Answering& answering,
                                          std::string& scratch);

// The lines that say what the names resolved to (BirthRecord::nameNotes):
// the zone with the timezone and daylight saving used, a local-mean-time,
// skipped or repeated local time, and the place with the coordinates the chart
// uses, each one typed instead of taken from the atlas marked "typed".
[[nodiscard]] std::vector<std::string> nameNotes(const ResolvedNames& names,
                                                 const BirthRecord& record);

}  // namespace velorin::entry
