#pragma once

#include <string>

#include "places/atlas.hpp"
#include "places/resolver.hpp"
#include "places/zones.hpp"

namespace velorin::places {

// A resolver on a time-zone database and the atlas library of the given file
// name.
class SystemResolver final : public Resolver {
 public:
  explicit SystemResolver(const Zones& zones, std::string atlasLibrary = kAtlasLibrary);

  [[nodiscard]] std::optional<ZoneName> zoneNamed(std::string_view answer) const override;
  [[nodiscard]] std::optional<Place> placeNamed(std::string_view answer) const override;
  [[nodiscard]] std::optional<ZoneReading> readZone(std::string_view zone,
                                                    const LocalTime& local) const override;
  [[nodiscard]] bool sameZone(std::string_view one, std::string_view other) const override;
  [[nodiscard]] DataFacts dataFacts() const override;

 private:
  const Zones& zones_;
  Atlas atlas_;
};

}  // namespace velorin::places
