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

class ZoneSource;

// The system's time-zone database (/usr/share/zoneinfo), read at the first
// question and then kept: its zone names and each zone's clocks at a local
// time. The summer time in a reading is the offset less the standard time of
// the zone's line in force, as the database's source text gives it; without
// a readable source, the offset less the nearest standard time before it.
class ZoneDatabase final : public places::Zones {
 public:
  // With the system's source text (tzdata.zi in the zone folder).
  ZoneDatabase();
  // With the source text at sourcePath.
  explicit ZoneDatabase(std::string sourcePath);
  ~ZoneDatabase() override;
  ZoneDatabase(const ZoneDatabase&) = delete;
  ZoneDatabase& operator=(const ZoneDatabase&) = delete;

  // The zone as the database spells it, letter case ignored: "europe/berlin"
  // → "Europe/Berlin". Links ("Asia/Calcutta") are zones of their own name.
  [[nodiscard]] std::optional<std::string> spelled(std::string_view name) const override;

  // The zone a link names, from the database's source text; the name as
  // spelled where the source is missing or lacks it.
  [[nodiscard]] std::string zoneOf(std::string_view name) const override;

  // The zone's reading at a local time (an impossible date or time gives
  // nothing); nothing when the zone's file cannot be read.
  [[nodiscard]] std::optional<ZoneReading> read(std::string_view zone,
                                                const LocalTime& local) const override;

  // The database as found, for the user: "tzdata 2025b, 597 zones in
  // /usr/share/zoneinfo", with the damaged zone files it refuses, or what is
  // missing or damaged so that no name can be used. Reads every zone file.
  [[nodiscard]] std::string dataFacts() const override;

  // Every zone name of the database, sorted.
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  struct Zone;
  [[nodiscard]] const std::map<std::string, std::string>& namesByKey() const;
  [[nodiscard]] const Zone* zone(const std::string& name) const;
  [[nodiscard]] const ZoneSource* source() const;

  std::string sourcePath_;
  mutable std::optional<std::unique_ptr<ZoneSource>> source_;
  mutable std::optional<std::map<std::string, std::string>> namesByKey_;
  mutable std::string fault_;     // why no name can be used, "" while names can
  mutable bool missing_ = false;  // the fault is that there is no zone folder
  mutable std::map<std::string, std::unique_ptr<Zone>> zones_;
};

}  // namespace velorin::zones
