#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "places/resolver.hpp"
#include "places/zones.hpp"

namespace velorin::places {

// The system's time-zone database through the zone module, opened from the
// given file at the first question: the module, date/tz and the C++ library
// they bring stay out of the program until a name is asked. Without the
// module, or with one that is damaged or of another boundary, no zone is
// known.
class ModuleZones final : public Zones {
 public:
  // The running program's module (zoneModuleOfProgram), found at the first
  // question.
  ModuleZones();
  explicit ModuleZones(std::string path);
  ~ModuleZones() override;
  ModuleZones(const ModuleZones&) = delete;
  ModuleZones& operator=(const ModuleZones&) = delete;

  [[nodiscard]] std::optional<std::string> spelled(std::string_view name) const override;
  [[nodiscard]] std::optional<ZoneReading> read(std::string_view zone,
                                                const LocalTime& local) const override;

 private:
  struct Module;
  [[nodiscard]] const Module* load() const;

  mutable std::optional<std::string> path_;
  mutable bool tried_ = false;
  // the module's calls; the module is never closed: its runtime keeps state of its own
  mutable std::unique_ptr<const Module> module_;
};

// The zone module of a program whose own file is `program` (its real,
// absolute path): the file at the place fixed at build time from the
// program's folder. A program whose file is unknown ("", or no absolute path)
// takes the module where the installation put it; never the current folder
// or the environment.
[[nodiscard]] std::string zoneModuleBeside(std::string_view program);

// The zone module of the running program, from its own file as the system
// knows it (/proc/self/exe).
[[nodiscard]] std::string zoneModuleOfProgram();

}  // namespace velorin::places
