// Arbitrary key sequences typed into the entry form through the line editor:
// nothing may crash, the cursor stays on the screen, every answer stays within
// its row, and a confirmed record holds only values inside their ranges.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/key.hpp"
#include "console/virtual_console.hpp"
#include "entry/birth_record.hpp"
#include "entry/entry_form.hpp"
#include "maths/angle_math.hpp"
#include "places/resolver.hpp"

namespace {

using velorin::console::Key;
namespace keys = velorin::console::keys;

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// One key from the next bytes: editing and function keys, Enter, digits and
// the characters the fields care about, or any UTF-8 text.
Key nextKey(const std::uint8_t*& data, const std::uint8_t* end) {
  static const Key kSpecial[] = {keys::kEnter,  keys::kBackspace, keys::kDelete, keys::kLeft,
                                 keys::kRight,  keys::kHome,      keys::kEnd,    keys::kClearLine,
                                 keys::kEscape, keys::kTab,       keys::kUp,     keys::function(3)};
  const std::uint8_t byte = *data++;
  if (byte < 0x40) return kSpecial[byte % (sizeof kSpecial / sizeof kSpecial[0])];
  if (byte < 0xC0)
    return keys::character(static_cast<char32_t>("0123456789.-+ &HEDekpsyn"[byte % 24]));
  std::string text(1, static_cast<char>(byte));
  while (data != end && (*data & 0xC0u) == 0x80u && text.size() < 4)
    text += static_cast<char>(*data++);
  return Key{text};
}

void checkRecord(const velorin::entry::BirthRecord& r) {
  require(r.day >= 1 && r.day <= 31 && r.day == std::floor(r.day), "day");
  require(r.month >= 1 && r.month <= 12 && r.month == std::floor(r.month), "month");
  require(r.year >= 1800 && r.year <= 2099, "year");
  require(r.localTimeHours >= 0 && r.localTimeHours < 24, "time of birth");
  require(r.timeZoneHours >= -12 && r.timeZoneHours <= 12, "time zone");
  require(r.daylightSavingHours == 0 || r.daylightSavingHours == 0.5 ||
              r.daylightSavingHours == 1 || r.daylightSavingHours == 1.5 ||
              r.daylightSavingHours == 2,
          "daylight saving");
  require(std::fabs(r.longitudeEast) <= 180, "longitude");
  require(std::fabs(r.latitudeNorth) <= velorin::maths::degToRad(67.0) + 1e-15, "latitude");
  require(r.houseSystem == velorin::houses::HouseSystem::placidus ||
              r.houseSystem == velorin::houses::HouseSystem::koch ||
              r.houseSystem == velorin::houses::HouseSystem::equal,
          "house system");
  require(r.outputMode == 3 || r.outputMode == 4, "output mode");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  velorin::console::VirtualConsole console;
  const std::uint8_t* end = data + size;
  while (data != end) console.type(nextKey(data, end));
  velorin::entry::BirthRecord record;
  try {
    if (velorin::entry::enterBirthData(console, "my friends", velorin::places::NoResolver{},
                                       record) == velorin::entry::EntryOutcome::confirmed) {
      checkRecord(record);
    }
  } catch (const velorin::console::SessionEnd&) {
    // the keys ran out before the form was done
  }
  require(console.cursorRow() >= 1 && console.cursorRow() <= 25, "cursor row");
  require(console.cursorColumn() >= 1 && console.cursorColumn() <= 80, "cursor column");
  // Answers start in column 26 and hold at most 49 characters: nothing of the
  // form's rows 1 to 18 spills past column 74 except the rules and the title.
  for (int row = 4; row <= 15; ++row) {
    const std::u32string cells = velorin::console::decodeUtf8(console.rowText(row));
    require(cells.size() == 80, "a row is 80 columns");
    const std::size_t last = cells.find_last_not_of(U' ');
    require(last == std::u32string::npos || last < 74, "an answer stays within its row");
  }
  return 0;
}
