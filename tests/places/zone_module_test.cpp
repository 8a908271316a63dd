#include "places/zone_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "places/module_zones.hpp"
#include "places/system_resolver.hpp"
#include "zones/zone_database.hpp"

namespace velorin::places {
namespace {

const zones::ZoneDatabase& database() {
  static const zones::ZoneDatabase zones;
  return zones;
}

const ModuleZones& builtModule() {
  static const ModuleZones zones(VELORIN_BUILT_ZONE_MODULE);
  return zones;
}

// A reading as one line, every field of it.
std::string shown(const std::optional<ZoneReading>& reading) {
  if (!reading) return "none";
  return std::to_string(reading->offsetMinutes) + " " + std::to_string(reading->summerMinutes) +
         " " + std::to_string(static_cast<int>(reading->clockCase)) + " " + reading->abbreviation;
}

TEST(ZoneModule, IsLookedForBesideTheProgramOrWhereItWasInstalled) {
  const std::string fromProgram = VELORIN_TEST_MODULE_FROM_PROGRAM;
  const struct {
    const char* program;
    std::string module;
  } kCases[] = {
      {"/usr/bin/velorin", "/usr/bin/" + fromProgram},
      {"/opt/velorin 1.1/bin/velorin", "/opt/velorin 1.1/bin/" + fromProgram},
      {"/velorin", "/" + fromProgram},
      // a file the system does not name, or names relative to somewhere unknown
      {"", VELORIN_TEST_MODULE_INSTALLED},
      {"velorin", VELORIN_TEST_MODULE_INSTALLED},
      {"bin/velorin", VELORIN_TEST_MODULE_INSTALLED},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(zoneModuleBeside(c.program), c.module);
  }
  // the program built in this tree finds the module built in it
  const std::string built = zoneModuleBeside(std::string(VELORIN_TEST_PROGRAM_DIR) + "/velorin");
  EXPECT_TRUE(std::filesystem::equivalent(built, VELORIN_BUILT_ZONE_MODULE)) << built;
}

TEST(ZoneModule, AnswersAsTheDatabaseLinkedIn) {
  const struct {
    const char* zone;
    LocalTime local;
  } kCases[] = {
      {"Europe/London", {1941, 7, 1, 12, 0}},     // double summer time
      {"europe/berlin", {2021, 3, 28, 2, 30}},    // skipped, the name in small letters
      {"Europe/Berlin", {2021, 10, 31, 2, 30}},   // repeated
      {"Europe/London", {1840, 6, 1, 12, 0}},     // local mean time
      {"Asia/Kathmandu", {1990, 6, 1, 12, 0}},    // a number as the abbreviation
      {"Europe/Dublin", {2021, 1, 15, 12, 0}},    // negative summer time
      {"Europe/Berlin", {2050, 7, 1, 12, 0}},     // the file's closing rule
      {"Asia/Calcutta", {1990, 6, 1, 12, 0}},     // a link
      {"Europe/Berlin", {2021, 2, 30, 12, 0}},    // no such day
      {"Europe/Berlin", {2021, 2, 1, 24, 0}},     // no such hour
      {"Europe/Berlín", {2021, 7, 1, 12, 0}},     // no such zone
      {"Europe/London\nx", {2021, 7, 1, 12, 0}},  // a control character
      {"", {2021, 7, 1, 12, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.zone);
    EXPECT_EQ(builtModule().spelled(c.zone), database().spelled(c.zone));
    EXPECT_EQ(shown(builtModule().read(c.zone, c.local)), shown(database().read(c.zone, c.local)));
  }
  EXPECT_EQ(builtModule().spelled("america/argentina/comodrivadavia"),
            "America/Argentina/ComodRivadavia");
}

TEST(ZoneModule, TheBoundaryGivesWhatFitsAndTheWholeLength) {
  // A name of 120 bytes, the longest looked up, is no zone; whatever the
  // module is given, it answers without reading past it.
  const std::string longName(120, 'a');
  EXPECT_EQ(builtModule().spelled(longName), std::nullopt);
  auto* spelled = reinterpret_cast<decltype(&velorin_zones_spelled)>(
      dlsym(dlopen(VELORIN_BUILT_ZONE_MODULE, RTLD_NOW | RTLD_LOCAL), "velorin_zones_spelled"));
  ASSERT_NE(spelled, nullptr);
  // A buffer too small for the name: the part that fits, and the whole length.
  char buffer[6] = "-----";
  std::size_t length = 0;
  ASSERT_EQ(spelled("europe/berlin", 13, buffer, 3, &length), 1);
  EXPECT_EQ(length, 13U);
  EXPECT_EQ(std::string(buffer, 5), "Eur--");
  EXPECT_EQ(spelled(nullptr, 4, buffer, sizeof buffer, &length), 0);
  EXPECT_EQ(spelled("UTC", 3, buffer, sizeof buffer, nullptr), 0);
}

// A file in a folder of the test's own, with the given bytes or a copy of a file.
class ModuleFile {
 public:
  explicit ModuleFile(const std::string& bytes) {
    char folder[] = "/tmp/velorin-module.XXXXXX";
    folder_ = mkdtemp(folder);
    path_ = folder_ + "/velorin-zones.so";
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  ~ModuleFile() {
    std::remove(path_.c_str());
    rmdir(folder_.c_str());
  }
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
};

std::string fileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ZoneModule, WithoutAModuleOfThisBuildEveryNameIsRefused) {
  const std::string module = fileBytes(VELORIN_BUILT_ZONE_MODULE);
  ASSERT_FALSE(module.empty());
  // cut inside the parts the loader maps, and after them
  const ModuleFile cut(module.substr(0, 4096));
  const ModuleFile cutInCode(module.substr(0, 30000));
  const ModuleFile garbage("no module at all\n");
  const ModuleFile empty("");
  const ModuleFile otherLibrary(fileBytes("/lib/x86_64-linux-gnu/libm.so.6"));
  for (const std::string& path :
       {std::string("/nonexistent/velorin-zones.so"), std::string(""), cut.path(), cutInCode.path(),
        garbage.path(), empty.path(), otherLibrary.path()}) {
    SCOPED_TRACE(path);
    const ModuleZones zones(path);
    EXPECT_EQ(zones.spelled("Europe/London"), std::nullopt);
    EXPECT_EQ(shown(zones.read("Europe/London", {1941, 7, 1, 12, 0})), "none");
    // places are refused too: without zones no place can give its clocks
    const SystemResolver resolver(zones);
    EXPECT_EQ(resolver.zoneNamed("London"), std::nullopt);
    EXPECT_EQ(resolver.placeNamed("London"), std::nullopt);
  }
}

}  // namespace
}  // namespace velorin::places
