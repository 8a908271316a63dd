#pragma once

#include <optional>
#include <string>
#include <string_view>

// Names the user knows instead of numbers: a zone of the system's time-zone
// database or a place of the atlas, and what the zone's clocks read at a
// local time.
namespace velorin::places {

// A place of the atlas.
struct Place {
  std::string name;          // as the atlas spells it, e.g. "Zürich"
  std::string state;         // its first-level division, e.g. "England"; may be empty
  std::string country;       // e.g. "United Kingdom"
  std::string zone;          // its zone of the time-zone database, e.g. "Europe/London"
  double longitudeEast = 0;  // decimal degrees, east positive
  double latitudeNorth = 0;  // decimal degrees, north positive
  std::string countryCode;   // ISO 3166, e.g. "GB"; may be empty
  int namesakes = 1;         // the places the answer fits, this most populous one among them
};

// What a zone answer names: a zone of the database, and the place when the
// answer was the name of a place.
struct ZoneName {
  std::string zone;            // as the database spells it, e.g. "Europe/Berlin"
  std::optional<Place> place;  // set when the answer named a place
};

// A local clock reading at the birth place, to the minute.
struct LocalTime {
  int year = 0;
  int month = 0;   // 1 to 12
  int day = 0;     // 1 to 31
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
};

// How the zone's clocks stood at a local time.
enum class ClockCase {
  kOrdinary,       // the time occurred once
  kLocalMeanTime,  // before the zone had standard time
  kSkipped,        // the clocks jumped over it
  kRepeated,       // it occurred twice
};

// Which reading a skipped or repeated local time takes, and what the user's
// note says of it.
struct ClockChangeRule {
  bool earlier;                   // the reading before the change, else the one after it
  std::string_view skippedNote;   // ends the note on a skipped time
  std::string_view repeatedNote;  // ends the note on a repeated time
};
// The reading in force before the change: for a repeated hour the earlier,
// summer one.
inline constexpr ClockChangeRule kClockChangeRule{true, "the offset before the change is used",
                                                  "the earlier (summer time) one is used"};

// A zone's reading at a local time: universal time plus offsetMinutes is the
// local time.
struct ZoneReading {
  int offsetMinutes = 0;  // east positive; the zone's own mean time for kLocalMeanTime
  int summerMinutes = 0;  // the part of offsetMinutes the database marks as summer time
  ClockCase clockCase = ClockCase::kOrdinary;
  std::string abbreviation;  // the database's, e.g. "CEST", "BDST", "LMT"
};

// What names can use on this system, said for the user: the time-zone data
// and the atlas as they are found, or what is missing or damaged.
struct DataFacts {
  std::string zoneData;  // e.g. "tzdata 2025b, 597 zones in /usr/share/zoneinfo"
  std::string atlas;     // e.g. "140971 places in /usr/lib/x86_64-linux-gnu/libgeonames.so.0"
};

// Resolves names. Every call is safe with any text (control characters,
// invalid UTF-8, any length) and answers nothing for a name it does not know
// or a database it cannot read.
class Resolver {
 public:
  virtual ~Resolver() = default;
  // A zone of the database (letter case ignored) or a place of the atlas.
  [[nodiscard]] virtual std::optional<ZoneName> zoneNamed(std::string_view answer) const = 0;
  // A place of the atlas: "London", "London, Ontario", "Paris, Texas";
  // letter case and accents ignored, the most populous place first.
  [[nodiscard]] virtual std::optional<Place> placeNamed(std::string_view answer) const = 0;
  // The zone's reading at a local time; nothing when the zone's data cannot
  // be read.
  [[nodiscard]] virtual std::optional<ZoneReading> readZone(std::string_view zone,
                                                            const LocalTime& local) const = 0;
  // Whether two zone names read the same clocks: an old name and the zone it
  // links to ("Asia/Calcutta", "Asia/Kolkata") are one zone.
  [[nodiscard]] virtual bool sameZone(std::string_view one, std::string_view other) const {
    return one == other;
  }
  // The data the names come from, looked at now; a resolver on no data says
  // that it uses none.
  [[nodiscard]] virtual DataFacts dataFacts() const { return {"not used", "not used"}; }
};

// Knows no name: every name is refused, as without the databases.
class NoResolver final : public Resolver {
 public:
  [[nodiscard]] std::optional<ZoneName> zoneNamed(std::string_view) const override { return {}; }
  [[nodiscard]] std::optional<Place> placeNamed(std::string_view) const override { return {}; }
  [[nodiscard]] std::optional<ZoneReading> readZone(std::string_view,
                                                    const LocalTime&) const override {
    return {};
  }
};

}  // namespace velorin::places
