#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "places/resolver.hpp"
#include "places/zones.hpp"

namespace velorin::zones {

using places::LocalTime;
using places::ZoneReading;

// The system's time-zone database (/usr/share/zoneinfo), read at the first
// question and then kept: its zone names and each zone's clocks at a local
// time.
class ZoneDatabase final : public places::Zones {
 public:
  ZoneDatabase();
  ~ZoneDatabase() override;
  ZoneDatabase(const ZoneDatabase&) = delete;
  ZoneDatabase& operator=(const ZoneDatabase&) = delete;

  // The zone as the database spells it, letter case ignored: "europe/berlin"
  // → "Europe/Berlin". Links ("Asia/Calcutta") are zones of their own name.
  [[nodiscard]] std::optional<std::string> spelled(std::string_view name) const override;

  // The zone's reading at a local time (an impossible date or time gives
  // nothing); nothing when the zone's file cannot be read.
  [[nodiscard]] std::optional<ZoneReading> read(std::string_view zone,
                                                const LocalTime& local) const override;

  // Every zone name of the database, sorted.
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  struct Zone;
  [[nodiscard]] const std::map<std::string, std::string>& namesByKey() const;
  [[nodiscard]] const Zone* zone(const std::string& name) const;

  mutable std::optional<std::map<std::string, std::string>> namesByKey_;
  mutable std::map<std::string, std::unique_ptr<Zone>> zones_;
};

}  // namespace velorin::zones
