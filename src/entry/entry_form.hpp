#pragma once

#include <string_view>

#include "console/console.hpp"
#include "entry/birth_record.hpp"
#include "places/resolver.hpp"

// The one-screen entry form of the birth data.
namespace velorin::entry {

// Answers are typed, echoed and wiped from this column on.
inline constexpr int kInputColumn = 26;

// Clears the screen (a terminal shows no function-key label line) and draws
// the empty form: the title row with "For " + dedication ending in column 63 (a
// dedication longer than the 45 characters that fit is cut), the two double
// rules and the eleven labels. The cursor is left behind the last rule.
void drawForm(console::Console& console, std::string_view dedication);

enum class EntryOutcome { confirmed, restart };

// The entry stage after the tables are read: draws the form and asks the
// eleven fields in order, each until its answer is accepted (a rejected
// answer is wiped and asked again; a replaced answer is echoed).
// Only an answer refused as a number may name a zone or a place; `resolver`
// knows the names, and before the data-correct answer rows 19 on show what
// they resolved to (record.nameNotes).
// Writes every field of `record`.
// confirmed: the data-correct answer was empty, "Y" or "y"; the cursor is now
// hidden and the answer ("y" for an empty one) stands at row 15, column 26,
// with the cursor behind it. restart: any other answer; the record is to be
// discarded and the cycle started over.
EntryOutcome enterBirthData(console::Console& console, std::string_view dedication,
                            const places::Resolver& resolver, BirthRecord& record);

}  // namespace velorin::entry
