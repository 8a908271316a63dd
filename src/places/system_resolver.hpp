#pragma once

#include <string>

#include "places/atlas.hpp"
#include "places/resolver.hpp"
#include "places/zone_database.hpp"

namespace velorin::places {

// The process-wide resolver on the system's time-zone database and the atlas
// library; neither is read before the first name.
[[nodiscard]] const Resolver& systemResolver();

// A resolver on the system's time-zone database and the atlas library of the
// given file name.
class SystemResolver final : public Resolver {
 public:
  explicit SystemResolver(std::string atlasLibrary = kAtlasLibrary);

  [[nodiscard]] std::optional<ZoneName> zoneNamed(std::string_view answer) const override;
  [[nodiscard]] std::optional<Place> placeNamed(std::string_view answer) const override;
  [[nodiscard]] std::optional<ZoneReading> readZone(std::string_view zone,
                                                    const LocalTime& local) const override;

 private:
  ZoneDatabase zones_;
  Atlas atlas_;
};

}  // namespace velorin::places
