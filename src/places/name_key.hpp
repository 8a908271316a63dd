#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The keys names are matched by, so that "Zurich", "zürich" and "ZÜRICH" all
// find Zürich.
namespace velorin::places {

// The longest answer looked up, in bytes: far above any "place, state,
// country" of the atlas and any zone name, far below what could slow a look-up.
inline constexpr std::size_t kLongestAnswer = 120;

// The key of a name: letters without case and accents ("São Paulo" →
// "sao paulo"), typographic apostrophes and dashes as their plain forms,
// full stops as blanks, blanks trimmed at both ends and each run of blanks
// made one ("St.  John's " → "st john's"). Nothing for
// text that is empty or only blanks, longer than kLongestAnswer, not valid
// UTF-8, or holding a control character.
[[nodiscard]] std::optional<std::string> nameKey(std::string_view text);

// A name in ASCII letters, as the letters of nameKey but with their case kept
// ("São Paulo" → "Sao Paulo", "Île-de-France" → "Ile-de-France"); a
// character without an ASCII spelling becomes "?". For a report whose typed
// texts are all ASCII, so that a printer of a narrow code page prints it.
[[nodiscard]] std::string asciiSpelling(std::string_view text);

}  // namespace velorin::places
