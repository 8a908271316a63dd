#include "places/system_resolver.hpp"

#include <utility>

namespace velorin::places {

SystemResolver::SystemResolver(const Zones& zones, std::string atlasLibrary)
    : zones_(zones), atlas_(std::move(atlasLibrary)) {}

std::optional<ZoneName> SystemResolver::zoneNamed(std::string_view answer) const {
  if (auto zone = zones_.spelled(answer)) return ZoneName{std::move(*zone), std::nullopt};
  auto place = atlas_.find(answer);
  if (!place) return {};
  // a place whose zone the database lacks cannot give its clocks
  auto zone = zones_.spelled(place->zone);
  if (!zone) return {};
  return ZoneName{std::move(*zone), std::move(place)};
}

std::optional<Place> SystemResolver::placeNamed(std::string_view answer) const {
  // without the zone database no name is known, places included
  auto place = atlas_.find(answer);
  if (!place || !zones_.spelled(place->zone)) return {};
  return place;
}

std::optional<ZoneReading> SystemResolver::readZone(std::string_view zone,
                                                    const LocalTime& local) const {
  return zones_.read(zone, local);
}

}  // namespace velorin::places
