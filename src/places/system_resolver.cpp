#include "places/system_resolver.hpp"

#include <exception>
#include <utility>

namespace velorin::places {

SystemResolver::SystemResolver(const Zones& zones, std::string atlasLibrary)
    : zones_(zones), atlas_(std::move(atlasLibrary)) {}

// A look-up that cannot be made (no memory, a library that fails) refuses
// the name: the form goes on.
std::optional<ZoneName> SystemResolver::zoneNamed(std::string_view answer) const {
  try {
    if (auto zone = zones_.spelled(answer)) return ZoneName{std::move(*zone), std::nullopt};
    auto place = atlas_.find(answer);
    if (!place) return {};
    // a place whose zone the database lacks cannot give its clocks
    auto zone = zones_.spelled(place->zone);
    if (!zone) return {};
    return ZoneName{std::move(*zone), std::move(place)};
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<Place> SystemResolver::placeNamed(std::string_view answer) const {
  try {
    // without the zone database no name is known, places included
    auto place = atlas_.find(answer);
    if (!place || !zones_.spelled(place->zone)) return {};
    return place;
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<ZoneReading> SystemResolver::readZone(std::string_view zone,
                                                    const LocalTime& local) const {
  try {
    return zones_.read(zone, local);
  } catch (const std::exception&) {
    return {};
  }
}

bool SystemResolver::sameZone(std::string_view one, std::string_view other) const {
  if (one == other) return true;
  try {
    return zones_.zoneOf(one) == zones_.zoneOf(other);
  } catch (const std::exception&) {
    return false;
  }
}

DataFacts SystemResolver::dataFacts() const {
  DataFacts facts;
  for (const bool zoneData : {true, false}) {
    std::string& fact = zoneData ? facts.zoneData : facts.atlas;
    try {
      fact = zoneData ? zones_.dataFacts() : atlas_.dataFacts();
    } catch (const std::exception& error) {
      fact = std::string("not read: ") + error.what();
    }
  }
  return facts;
}
}  // namespace velorin::places
