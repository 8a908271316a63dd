#include "places/module_zones.hpp"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "places/library_symbols.hpp"
#include "places/zone_module.h"

namespace velorin::places {

// The module's functions the program calls.
struct ModuleZones::Module {
  decltype(&velorin_zones_spelled) spelled = nullptr;
  decltype(&velorin_zones_read) read = nullptr;
};

namespace {

// Room for any zone name and abbreviation of the database at the first try.
constexpr std::size_t kFirstRoom = 64;

// A text the module writes into the caller's buffer, `call(buffer, capacity,
// &length)`; asked again with room for all of it when it did not fit.
template <class Call>
std::optional<std::string> moduleText(Call call) {
  std::string text(kFirstRoom, '\0');
  std::size_t length = 0;
  if (!call(text.data(), text.size(), &length)) return {};
  if (length > text.size()) {
    text.assign(length, '\0');
    std::size_t again = 0;
    if (!call(text.data(), text.size(), &again) || again != length) return {};
  }
  text.resize(length);
  return text;
}

// Whether the file holds every part the loader would map: a file cut short
// stops the whole process when the loader touches what is missing, so it
// must never reach the loader.
bool wholeModuleFile(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  struct stat info {};
  Elf64_Ehdr header{};
  bool whole = fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
               pread(file, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
               std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
               header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr);
  const auto size = static_cast<std::uint64_t>(whole ? info.st_size : 0);
  for (unsigned i = 0; whole && i < header.e_phnum; ++i) {
    Elf64_Phdr part{};
    const auto at = static_cast<off_t>(header.e_phoff + i * sizeof part);
    whole = pread(file, &part, sizeof part, at) == static_cast<ssize_t>(sizeof part) &&
            (part.p_type != PT_LOAD ||
             (part.p_offset <= size && part.p_filesz <= size - part.p_offset));
  }
  close(file);
  return whole;
}

}  // namespace

ModuleZones::ModuleZones() = default;

ModuleZones::ModuleZones(std::string path) : path_(std::move(path)) {}

ModuleZones::~ModuleZones() = default;

const ModuleZones::Module* ModuleZones::load() const {
  if (tried_) return module_.get();
  tried_ = true;
  if (!path_) path_ = zoneModuleOfProgram();
  if (path_->empty() || !wholeModuleFile(*path_)) return nullptr;
  void* handle = dlopen(path_->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  decltype(&velorin_zones_interface) interface = nullptr;
  Module calls;
  const bool bound = bindSymbol(handle, "velorin_zones_interface", interface) &&
                     bindSymbol(handle, "velorin_zones_spelled", calls.spelled) &&
                     bindSymbol(handle, "velorin_zones_read", calls.read);
  if (!bound || interface() != VELORIN_ZONES_INTERFACE) return nullptr;
  module_ = std::make_unique<const Module>(calls);
  return module_.get();
}

std::optional<std::string> ModuleZones::spelled(std::string_view name) const {
  const Module* module = load();
  if (module == nullptr) return {};
  return moduleText([&](char* buffer, std::size_t capacity, std::size_t* length) {
    return module->spelled(name.data(), name.size(), buffer, capacity, length) == 1;
  });
}

std::optional<ZoneReading> ModuleZones::read(std::string_view zone, const LocalTime& local) const {
  const Module* module = load();
  if (module == nullptr) return {};
  const velorin_zones_local_time at{local.year, local.month, local.day, local.hour, local.minute};
  velorin_zones_reading answer{};
  auto abbreviation = moduleText([&](char* buffer, std::size_t capacity, std::size_t* length) {
    answer = {};
    if (module->read(zone.data(), zone.size(), &at, &answer, buffer, capacity) != 1) return false;
    *length = answer.abbreviation_length;
    return true;
  });
  if (!abbreviation) return {};
  ZoneReading reading;
  switch (answer.clock_case) {
    case VELORIN_ZONES_ORDINARY:
      reading.clockCase = ClockCase::kOrdinary;
      break;
    case VELORIN_ZONES_LOCAL_MEAN_TIME:
      reading.clockCase = ClockCase::kLocalMeanTime;
      break;
    case VELORIN_ZONES_SKIPPED:
      reading.clockCase = ClockCase::kSkipped;
      break;
    case VELORIN_ZONES_REPEATED:
      reading.clockCase = ClockCase::kRepeated;
      break;
    default:
      return {};  // no case of this boundary
  }
  reading.offsetMinutes = answer.offset_minutes;
  reading.summerMinutes = answer.summer_minutes;
  reading.abbreviation = std::move(*abbreviation);
  return reading;
}

std::string zoneModuleBeside(std::string_view program) {
  if (program.empty() || program.front() != '/') return VELORIN_ZONE_MODULE_INSTALLED;
  return std::string(program.substr(0, program.rfind('/') + 1)) + VELORIN_ZONE_MODULE_FROM_PROGRAM;
}

std::string zoneModuleOfProgram() {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
  // without /proc (or with a path that does not fit) the file is unknown
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof program)
    return zoneModuleBeside({});
  return zoneModuleBeside({program, static_cast<std::size_t>(length)});
}

}  // namespace velorin::places
