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
  // the library's own search, which knows the names of the user's language;
  // optional: without it only the atlas's own names are known
  decltype(&geonames_query_cities_sync) query = nullptr;
  void (*freeResult)(void*) = nullptr;  // glib's g_free, for the search's result
};

namespace {

// The library translates names into the language of the user's locale; the
// atlas answers in the names the data spell, whatever the locale.
class PlainLocale {
 public:
  // When newlocale fails, plain_ is null and the thread simply keeps its current locale. uselocale
  // changes the calling thread only.
  PlainLocale() : plain_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
    if (plain_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(plain_);
  }
  ~PlainLocale() {
    if (plain_ == static_cast<locale_t>(nullptr)) return;
    // The previous locale goes back first, because a locale still in use must not be freed.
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
  // There is at least one part even for an empty answer, so find() can take front() unchecked.
  // "a,b" gives "a" and "b"; "a," gives "a" and an empty part.
  std::vector<std::string_view> parts;
  while (true) {
    const auto comma = answer.find(',');
    parts.push_back(answer.substr(0, comma));
    if (comma == std::string_view::npos) break;
    answer.remove_prefix(comma + 1);
  }
  return parts;
}

// A state or province written as its postal code after a comma.
struct StateCode {
  const char* country;  // ISO 3166 code of the country
  const char* code;     // the postal code, as a name key
  const char* state;    // the state's name, as a name key
};

// The two-letter codes of the US Postal Service for the states and the
// District of Columbia, and of Canada Post for the provinces and territories.
// clang-format off
constexpr StateCode kStateCodes[] = {
    {"us", "al", "alabama"}, {"us", "ak", "alaska"}, {"us", "az", "arizona"},
    {"us", "ar", "arkansas"}, {"us", "ca", "california"}, {"us", "co", "colorado"},
    {"us", "ct", "connecticut"}, {"us", "de", "delaware"}, {"us", "dc", "district of columbia"},
    {"us", "fl", "florida"}, {"us", "ga", "georgia"}, {"us", "hi", "hawaii"},
    {"us", "id", "idaho"}, {"us", "il", "illinois"}, {"us", "in", "indiana"},
    {"us", "ia", "iowa"}, {"us", "ks", "kansas"}, {"us", "ky", "kentucky"},
    {"us", "la", "louisiana"}, {"us", "me", "maine"}, {"us", "md", "maryland"},
    {"us", "ma", "massachusetts"}, {"us", "mi", "michigan"}, {"us", "mn", "minnesota"},
    {"us", "ms", "mississippi"}, {"us", "mo", "missouri"}, {"us", "mt", "montana"},
    {"us", "ne", "nebraska"}, {"us", "nv", "nevada"}, {"us", "nh", "new hampshire"},
    {"us", "nj", "new jersey"}, {"us", "nm", "new mexico"}, {"us", "ny", "new york"},
    {"us", "nc", "north carolina"}, {"us", "nd", "north dakota"}, {"us", "oh", "ohio"},
    {"us", "ok", "oklahoma"}, {"us", "or", "oregon"}, {"us", "pa", "pennsylvania"},
    {"us", "ri", "rhode island"}, {"us", "sc", "south carolina"}, {"us", "sd", "south dakota"},
    {"us", "tn", "tennessee"}, {"us", "tx", "texas"}, {"us", "ut", "utah"},
    {"us", "vt", "vermont"}, {"us", "va", "virginia"}, {"us", "wa", "washington"},
    {"us", "wv", "west virginia"}, {"us", "wi", "wisconsin"}, {"us", "wy", "wyoming"},
    {"ca", "ab", "alberta"}, {"ca", "bc", "british columbia"}, {"ca", "mb", "manitoba"},
    {"ca", "nb", "new brunswick"}, {"ca", "nl", "newfoundland and labrador"},
    {"ca", "ns", "nova scotia"}, {"ca", "nt", "northwest territories"}, {"ca", "nu", "nunavut"},
    {"ca", "on", "ontario"}, {"ca", "pe", "prince edward island"}, {"ca", "qc", "quebec"},
    {"ca", "sk", "saskatchewan"}, {"ca", "yt", "yukon"},
};
// clang-format on

// Whether a state's key is the name of a state: the atlas spells a few with
// a word of their kind ("State of Maine", "Yukon Territory").
bool isStateNamed(const std::string& stateKey, std::string_view name) {
  return stateKey == name || stateKey == "state of " + std::string(name) ||
         stateKey == std::string(name) + " territory";
}

// Whether a qualifier is the postal code of the state in its country.
bool isStateCode(const std::string& qualifier, const std::string& countryCode,
                 const std::string& stateKey) {
  return std::any_of(std::begin(kStateCodes), std::end(kStateCodes), [&](const StateCode& c) {
    return qualifier == c.code && countryCode == c.country && isStateNamed(stateKey, c.state);
  });
}

// Whether a qualifier is the country's code: "UK" is the United Kingdom's
// common code, reserved for it beside its ISO 3166 code GB.
bool isCountryCode(const std::string& qualifier, const std::string& countryCode) {
  return qualifier == countryCode || (qualifier == "uk" && countryCode == "gb");
}

// Whether the rest of a key after a name is an abbreviation of single letters,
// as "d c" of "Washington D.C.": the place is known by the name alone too.
bool isLetterAbbreviation(std::string_view rest) {
  if (rest.size() < 3 || rest.size() % 2 == 0) return false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if ((i % 2 == 0) != (rest[i] != ' ')) return false;
  }
  return true;
}

// The word a name of a city may end in ("New York City"): the atlas may know
// it without.
constexpr std::string_view kCityWord = " city";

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
  if (!bindSymbol(handle, "geonames_query_cities_sync", calls.query) ||
      !bindSymbol(handle, "g_free", calls.freeResult)) {
    calls.query = nullptr;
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
  found.place.countryCode = found.countryCode;
  found.population = library_->population(city);
  library_->freeCity(city);
  return found;
}

std::vector<int> Atlas::indicesNamed(const std::string& key) const {
  std::vector<int> indices;
  const auto first =
      std::lower_bound(entries_.begin(), entries_.end(), key,
                       [](const Entry& entry, const std::string& k) { return entry.key < k; });
  for (auto entry = first; entry != entries_.end() && entry->key.compare(0, key.size(), key) == 0;
       ++entry) {
    const std::string_view rest = std::string_view(entry->key).substr(key.size());
    if (rest.empty() || (rest[0] == ' ' && isLetterAbbreviation(rest.substr(1)))) {
      indices.push_back(entry->index);
    }
  }
  return indices;
}

std::vector<int> Atlas::localIndices(std::string_view name, const std::string& key) const {
  std::vector<int> indices;
  if (library_->query == nullptr) return indices;
  guint count = 0;
  const std::string query(name);
  gint* found = library_->query(query.c_str(), GEONAMES_QUERY_DEFAULT, &count, nullptr, nullptr);
  if (found == nullptr) return indices;
  const int total = library_->countCities();
  for (guint i = 0; i < count; ++i) {
    if (found[i] < 0 || found[i] >= total) continue;
    // the name in the user's language, as the library translates it
    GeonamesCity* city = library_->city(found[i]);
    if (city == nullptr) continue;
    if (nameKey(text(library_->name(city))) == key) indices.push_back(found[i]);
    library_->freeCity(city);
  }
  library_->freeResult(found);
  return indices;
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
  std::vector<int> indices = indicesNamed(*name);
  if (indices.empty() && name->size() > kCityWord.size() &&
      name->compare(name->size() - kCityWord.size(), kCityWord.size(), kCityWord) == 0) {
    indices = indicesNamed(name->substr(0, name->size() - kCityWord.size()));
  }
  if (indices.empty()) indices = localIndices(parts.front(), *name);
  std::optional<Candidate> best;
  int fitting = 0;
  for (const int index : indices) {
    auto found = candidate(index);
    if (!found) continue;
    const std::string state = nameKey(found->place.state).value_or("");
    const auto country = nameKey(found->place.country);
    const std::string code = nameKey(found->countryCode).value_or("");
    const bool fits = std::all_of(qualifiers.begin(), qualifiers.end(), [&](const std::string& q) {
      return q == state || q == country || isCountryCode(q, code) || isStateCode(q, code, state);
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
