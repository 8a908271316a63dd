#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "places/resolver.hpp"

namespace velorin::places {

// The atlas library's file name as the dynamic loader finds it.
inline constexpr const char* kAtlasLibrary = "libgeonames.so.0";

// The places of the atlas library, loaded at the first look-up: the library
// and its data stay out of the program until a name is asked. Without the
// library, or with an empty atlas, every name is unknown.
class Atlas {
 public:
  explicit Atlas(std::string library = kAtlasLibrary);
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // A place by its name, or by its name and its state, country, country code
  // or (in the United States and Canada) postal code of the state after
  // commas ("London, Ontario", "Paris, Texas", "London, CA", "Springfield,
  // IL", "London, UK"): the most populous place that fits, with the count of
  // those that fit. Letter case and accents ignored; a name may also be the
  // one the atlas has in the user's language ("München"), end in " City" the
  // atlas lacks ("New York City") or lack an abbreviation the atlas has
  // ("Washington" for "Washington D.C."); no prefixes, no guessing.
  [[nodiscard]] std::optional<Place> find(std::string_view answer) const;

  // The atlas as found, for the user: "24361 places in <file>", or what is
  // missing or damaged. Loads it.
  [[nodiscard]] std::string dataFacts() const;

 private:
  struct Library;
  struct Entry {
    std::string key;  // the name's key
    int index = 0;    // the library's number of the place
  };
  struct Candidate {
    Place place;
    std::string countryCode;
    unsigned population = 0;
  };
  bool load() const;
  // The places of a name's key, and of the key and an abbreviation of single
  // letters ("Washington D.C."); the places whose name in the user's language
  // has the key.
  [[nodiscard]] std::vector<int> indicesNamed(const std::string& key) const;
  [[nodiscard]] std::vector<int> localIndices(std::string_view name, const std::string& key) const;
  [[nodiscard]] std::optional<Candidate> candidate(int index) const;

  std::string libraryName_;
  mutable bool tried_ = false;
  mutable std::string path_;            // the library's file as the loader finds it
  mutable std::string fault_;           // why the atlas cannot be used, once tried
  mutable Library* library_ = nullptr;  // never closed: the loaded code keeps state of its own
  mutable std::vector<Entry> entries_;  // sorted by key, then index
};

}  // namespace velorin::places
