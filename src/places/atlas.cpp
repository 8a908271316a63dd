#include "places/atlas.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <geonames.h>
#include <link.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <tuple>
#include <utility>

#include "places/library_symbols.hpp"
#include "places/name_key.hpp"

namespace velorin::places {

// The library's functions the atlas uses, with the prototypes of its header.
struct Atlas::Library {
  decltype(&geonames_get_n_cities) countCities = nullptr;
  decltype(&geonames_get_city) city = nullptr;
  decltype(&geonames_city_free) freeCity = nullptr;
  decltype(&geonames_city_get_name) name = nullptr;
  decltype(&geonames_city_get_state) state = nullptr;
  decltype(&geonames_city_get_country) country = nullptr;
  decltype(&geonames_city_get_country_code) countryCode = nullptr;
  decltype(&geonames_city_get_timezone) zone = nullptr;
  decltype(&geonames_city_get_latitude) latitude = nullptr;
  decltype(&geonames_city_get_longitude) longitude = nullptr;
  decltype(&geonames_city_get_population) population = nullptr;
};

namespace {

// The library translates names into the language of the user's locale; the
// atlas answers in the names the data spell, whatever the locale.
class PlainLocale {
 public:
  PlainLocale() : plain_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
    if (plain_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(plain_);
  }
  ~PlainLocale() {
    if (plain_ == static_cast<locale_t>(nullptr)) return;
    uselocale(previous_);
    freelocale(plain_);
  }
  PlainLocale(const PlainLocale&) = delete;
  PlainLocale& operator=(const PlainLocale&) = delete;

 private:
  locale_t plain_;
  locale_t previous_ = static_cast<locale_t>(nullptr);
};

// A text of the library, cut where no name of a place is as long: a damaged
// library may answer one without end.
std::string text(const char* value) {
  constexpr std::size_t kLongestText = 4096;
  return value == nullptr ? std::string() : std::string(value, strnlen(value, kLongestText));
}

// More places than any atlas has (the packaged one has about 25000): a count
// beyond it is damage, and would take all memory to index.
constexpr int kMostPlaces = 1000000;

// The file the dynamic loader takes for a library's file name: the first of
// its search folders that holds the name; a path as it stands; "" where no
// folder holds it.
std::string loaderPath(const std::string& library) {
  if (library.empty() || library.find('/') != std::string::npos) return library;
  void* self = dlopen(nullptr, RTLD_LAZY);
  Dl_serinfo size{};
  if (self == nullptr || dlinfo(self, RTLD_DI_SERINFOSIZE, &size) != 0) return {};
  const std::unique_ptr<Dl_serinfo, decltype(&std::free)> folders(
      static_cast<Dl_serinfo*>(std::malloc(size.dls_size)), &std::free);
  if (!folders) return {};
  *folders = size;
  if (dlinfo(self, RTLD_DI_SERINFO, folders.get()) != 0) return {};
  const Dl_serpath* folder = folders->dls_serpath;
  for (unsigned i = 0; i < folders->dls_cnt; ++i) {
    const std::string path = std::string(folder[i].dls_name) + "/" + library;
    struct stat found {};
    if (lstat(path.c_str(), &found) == 0) return path;
  }
  return {};
}

// Whether the file is a regular file, looked at without waiting on it: the
// loader would wait for ever on a FIFO.
bool regularFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file < 0) return false;
  const bool regular = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
  close(file);
  return regular;
}

// The parts of an answer between commas, blanks trimmed.
std::vector<std::string_view> commaParts(std::string_view answer) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto comma = answer.find(',');
    parts.push_back(answer.substr(0, comma));
    if (comma == std::string_view::npos) break;
    answer.remove_prefix(comma + 1);
  }
  return parts;
}

}  // namespace

Atlas::Atlas(std::string library) : libraryName_(std::move(library)) {}

Atlas::~Atlas() { delete library_; }

bool Atlas::load() const {
  if (tried_) return library_ != nullptr;
  tried_ = true;
  path_ = loaderPath(libraryName_);
  if (path_.empty()) {
    fault_ = "missing: no " + (libraryName_.empty() ? std::string("atlas library") : libraryName_);
    return false;
  }
  if (!regularFile(path_)) {
    fault_ = "damaged: " + path_ + " is no regular file";
    return false;
  }
  void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    fault_ = "damaged: " + path_ + " cannot be loaded";
    return false;
  }
  Library calls;
  const bool bound = bindSymbol(handle, "geonames_get_n_cities", calls.countCities) &&
                     bindSymbol(handle, "geonames_get_city", calls.city) &&
                     bindSymbol(handle, "geonames_city_free", calls.freeCity) &&
                     bindSymbol(handle, "geonames_city_get_name", calls.name) &&
                     bindSymbol(handle, "geonames_city_get_state", calls.state) &&
                     bindSymbol(handle, "geonames_city_get_country", calls.country) &&
                     bindSymbol(handle, "geonames_city_get_country_code", calls.countryCode) &&
                     bindSymbol(handle, "geonames_city_get_timezone", calls.zone) &&
                     bindSymbol(handle, "geonames_city_get_latitude", calls.latitude) &&
                     bindSymbol(handle, "geonames_city_get_longitude", calls.longitude) &&
                     bindSymbol(handle, "geonames_city_get_population", calls.population);
  if (!bound) {
    fault_ = "damaged: " + path_ + " lacks the atlas's functions";
    return false;
  }
  const PlainLocale plain;
  const int count = calls.countCities();
  if (count < 0 || count > kMostPlaces) {
    fault_ = "damaged: " + path_ + " claims " + std::to_string(count) + " places";
    return false;
  }
  try {
    entries_.reserve(static_cast<std::size_t>(count));
    // Only the names now: the rest of a place is read when its name is asked.
    for (int index = 0; index < count; ++index) {
      GeonamesCity* city = calls.city(index);
      if (city == nullptr) continue;
      auto key = nameKey(text(calls.name(city)));
      calls.freeCity(city);
      if (key) entries_.push_back({std::move(*key), index});
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      return std::tie(a.key, a.index) < std::tie(b.key, b.index);
    });
    library_ = new Library(calls);
  } catch (const std::bad_alloc&) {
    entries_ = {};
    fault_ = "damaged: not enough memory for the " + std::to_string(count) + " places of " + path_;
    return false;
  }
  return true;
}

std::string Atlas::dataFacts() const {
  if (!load()) return fault_ + "; place names cannot be used";
  if (entries_.empty()) return "empty: " + path_ + " has no places; place names cannot be used";
  return std::to_string(entries_.size()) + " places in " + path_;
}

std::optional<Atlas::Candidate> Atlas::candidate(int index) const {
  const PlainLocale plain;
  GeonamesCity* city = library_->city(index);
  if (city == nullptr) return {};
  Candidate found;
  found.place.name = text(library_->name(city));
  found.place.state = text(library_->state(city));
  found.place.country = text(library_->country(city));
  found.place.zone = text(library_->zone(city));
  found.place.longitudeEast = library_->longitude(city);
  found.place.latitudeNorth = library_->latitude(city);
  found.countryCode = text(library_->countryCode(city));
  found.population = library_->population(city);
  library_->freeCity(city);
  return found;
}

std::optional<Place> Atlas::find(std::string_view answer) const {
  if (!nameKey(answer)) return {};
  std::vector<std::string> qualifiers;
  const auto parts = commaParts(answer);
  const auto name = nameKey(parts.front());
  if (!name) return {};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    auto qualifier = nameKey(parts[i]);
    if (!qualifier) return {};
    qualifiers.push_back(std::move(*qualifier));
  }
  if (!load()) return {};
  const auto first =
      std::lower_bound(entries_.begin(), entries_.end(), *name,
                       [](const Entry& entry, const std::string& key) { return entry.key < key; });
  std::optional<Candidate> best;
  for (auto entry = first; entry != entries_.end() && entry->key == *name; ++entry) {
    auto found = candidate(entry->index);
    if (!found) continue;
    const auto state = nameKey(found->place.state);
    const auto country = nameKey(found->place.country);
    const auto code = nameKey(found->countryCode);
    const bool fits = std::all_of(qualifiers.begin(), qualifiers.end(), [&](const std::string& q) {
      return q == state || q == country || q == code;
    });
    if (fits && (!best || found->population > best->population)) best = std::move(found);
  }
  if (!best) return {};
  return std::move(best->place);
}

}  // namespace velorin::places
