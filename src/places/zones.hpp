#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "places/resolver.hpp"

namespace velorin::places {

// A time-zone database as the resolver asks it: the spelling of a zone's name
// and the zone's clocks at a local time. Every call is safe with any text and
// answers nothing for a zone it does not know or cannot read.
class Zones {
 public:
  virtual ~Zones() = default;
  // The zone as the database spells it, letter case ignored.
  [[nodiscard]] virtual std::optional<std::string> spelled(std::string_view name) const = 0;
  // The zone's reading at a local time; nothing for an impossible date or time.
  [[nodiscard]] virtual std::optional<ZoneReading> read(std::string_view zone,
                                                        const LocalTime& local) const = 0;
  // The zone whose clocks a name reads: an old name's zone ("Asia/Kolkata"
  // for "Asia/Calcutta"), or the name itself where the database cannot tell.
  [[nodiscard]] virtual std::string zoneOf(std::string_view name) const {
    return std::string(name);
  }
  // The database as found, for the user: its version and zones, or what is
  // missing or damaged. A database that cannot tell says it is not known.
  [[nodiscard]] virtual std::string dataFacts() const { return "not known"; }
};

}  // namespace velorin::places
