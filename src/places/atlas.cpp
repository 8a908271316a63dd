#include "places/atlas.hpp"

#include <dlfcn.h>
#include <geonames.h>
#include <locale.h>

#include <algorithm>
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

std::string text(const char* value) { return value == nullptr ? std::string() : value; }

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
  void* handle = dlopen(libraryName_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return false;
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
  if (!bound) return false;
  const PlainLocale plain;
  const int count = calls.countCities();
  entries_.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
  // Only the names now: the rest of a place is read when its name is asked.
  for (int index = 0; index < count; ++index) {
    GeonamesCity* city = calls.city(index);
    if (city == nullptr) continue;
    if (auto key = nameKey(text(calls.name(city)))) entries_.push_back({std::move(*key), index});
    calls.freeCity(city);
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return std::tie(a.key, a.index) < std::tie(b.key, b.index);
  });
  library_ = new Library(calls);
  return true;
}

bool Atlas::available() const { return load() && !entries_.empty(); }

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
  found.place.countryCode = found.countryCode;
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
  int fitting = 0;
  for (auto entry = first; entry != entries_.end() && entry->key == *name; ++entry) {
    auto found = candidate(entry->index);
    if (!found) continue;
    const auto state = nameKey(found->place.state);
    const auto country = nameKey(found->place.country);
    const auto code = nameKey(found->countryCode);
    const bool fits = std::all_of(qualifiers.begin(), qualifiers.end(), [&](const std::string& q) {
      return q == state || q == country || q == code;
    });
    if (!fits) continue;
    ++fitting;
    if (!best || found->population > best->population) best = std::move(found);
  }
  if (!best) return {};
  best->place.namesakes = fitting;
  return std::move(best->place);
}

}  // namespace velorin::places
