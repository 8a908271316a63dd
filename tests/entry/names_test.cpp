/*
 * Checks the one-line notes that tell a reader which place and zone a birth record was worked out
 * with. Two tests fill ResolvedNames by hand and call nameNotes directly, to pin down how long
 * names are cut; the other two send typed answers through recordOf and the database resolver and
 * compare the finished record. AtlasPlaces feeds the width test straight from the atlas library,
 * and that test is skipped when the library yields no places. The locale is shared by the whole
 * process, so GermanLocale changes it for one test and puts "C" back afterwards.
 */
#include "entry/names.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "entry/fields.hpp"
#include "maths/angle_math.hpp"
#include "places/atlas.hpp"
#include "zones/database_resolver.hpp"

namespace velorin::entry {
namespace {

// Counted in characters, not bytes, so it is compared with characterCount and not with a string's
// size().
constexpr std::size_t kNoteColumns = 79;

// A note is one line of at most 79 characters, however long the place's
// name, and fits a report line even when every character takes two bytes;
// the name is cut, never the coordinates.
TEST(NameNotes, AreCutToOneLineKeepingTheirValues) {
  std::string longName;
  // U+00E9 takes two bytes in UTF-8, so the name is 120 characters but 240 bytes; a cut made by
  // bytes would give a different length or split a letter.
  for (int i = 0; i < 120; ++i) longName += "\u00E9";
  ResolvedNames names;
  // The place's own 1.0 and 2.0 must not show up in the note: the expected 0.00 N, 0.00 E are the
  // untouched coordinates of the record, which are the ones the chart uses.
  names.place = places::Place{longName, "", "", "Europe/Paris", 1.0, 2.0, "", 1};
  BirthRecord record;
  record.nameText = "Zo\u00EB";  // a typed text beyond ASCII: the atlas's letters stay
  const std::vector<std::string> notes = nameNotes(names, record);
  // Stops the test here if the count is wrong, since notes[0] would be out of bounds on an empty
  // list.
  ASSERT_EQ(notes.size(), 1U);
  // "Place " takes 6 characters and ": 0.00 N, 0.00 E" takes 16, which leaves 79 - 6 - 16 = 57 for
  // the name, or 114 bytes at two bytes a letter.
  EXPECT_EQ(notes[0], "Place " + longName.substr(0, 2 * 57) + ": 0.00 N, 0.00 E");
}

// The atlas library's places one by one, read with the prototypes of its
// header, without the atlas's index.
class AtlasPlaces {
 public:
  // When the library can't be opened the constructor returns early and the function pointers keep
  // their null defaults, which count() reports as an atlas of no places.
  AtlasPlaces() : handle_(dlopen(places::kAtlasLibrary, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) return;
    // dlsym returns an untyped pointer, so the compiler can't check these casts: each signature
    // has to be kept equal to the library's prototype by hand.
    count_ = reinterpret_cast<int (*)()>(dlsym(handle_, "geonames_get_n_cities"));
    city_ = reinterpret_cast<void* (*)(int)>(dlsym(handle_, "geonames_get_city"));
    free_ = reinterpret_cast<void (*)(void*)>(dlsym(handle_, "geonames_city_free"));
    // The order matters: place() picks the getters by position, 0 for name, 1 state, 2 country, 3
    // country code and 4 time zone. A field added in the middle shifts the later ones.
    for (const char* field : {"name", "state", "country", "country_code", "timezone"}) {
      texts_.push_back(reinterpret_cast<const char* (*)(void*)>(
          dlsym(handle_, (std::string("geonames_city_get_") + field).c_str())));
    }
  }
  AtlasPlaces(const AtlasPlaces&) = delete;
  AtlasPlaces& operator=(const AtlasPlaces&) = delete;

  // Callers ask this first: a count of 0 means place() must not be called, as its function
  // pointers may be null.
  [[nodiscard]] int count() const { return count_ == nullptr ? 0 : count_(); }

  // Takes an index from 0 to count() - 1. The texts are copied into strings before free_ releases
  // the city they are read from. A null text becomes an empty string, because std::string can't be
  // built from a null pointer. The coordinates stay 0.0, since the notes are checked against those
  // of the record.
  [[nodiscard]] places::Place place(int index) const {
    void* city = city_(index);
    const auto text = [&](std::size_t field) {
      const char* value = texts_[field](city);
      return value == nullptr ? std::string() : std::string(value);
    };
    // Place wants the time zone ahead of the country code, hence text(4) before text(3).
    places::Place place{text(0), text(1), text(2), text(4), 0.0, 0.0, text(3), 1};
    free_(city);
    return place;
  }

 private:
  void* handle_;  // never closed, as the program's atlas
  int (*count_)() = nullptr;
  void* (*city_)(int) = nullptr;
  void (*free_)(void*) = nullptr;
  std::vector<const char* (*)(void*)> texts_;
};

// Every place of the atlas, at the widest coordinates the form takes and
// both typed, and every zone with the widest offsets and summer time typed:
// each note fits its line and ends in all of its values.
TEST(NameNotes, EveryAtlasPlaceKeepsItsValues) {
  const AtlasPlaces atlas;
  if (atlas.count() == 0) GTEST_SKIP() << "no atlas (" << places::kAtlasLibrary << ")";
  BirthRecord record;
  record.year = 1962;
  // Latitude is held in radians and longitude in degrees, with south and west negative. The notes
  // print degrees and minutes, so 66 + 59/60 appears as 66.59 S, and in the same way -10.5 hours
  // appears as -10.30.
  record.latitudeNorth = maths::degToRad(-(66 + 59 / 60.0));
  record.longitudeEast = -(179 + 59 / 60.0);
  record.timeZoneHours = -(10 + 30 / 60.0);
  record.daylightSavingHours = 1.5;
  record.placeText = std::string(49, 'x');
  // These values take 31 characters, so after "Place " a name has 79 - 6 - 31 = 42 left. The
  // zone's values below take 45, which leaves 79 - 5 - 45 = 29 for the zone and its abbreviation.
  const std::string placeValues = ": typed 66.59 S, typed 179.59 W";
  const std::string zoneValues = ": timezone -10.30, daylight saving 1.30 typed";
  for (int index = 0; index < atlas.count(); ++index) {
    ResolvedNames names;
    names.place = atlas.place(index);
    names.place->namesakes = 2;
    names.latitudeTyped = true;
    names.longitudeTyped = true;
    // Reads names.place, so the place has to be set before this line.
    names.zone = places::ZoneName{names.place->zone, names.place};
    // The offset is in minutes: -630 / 60 = -10.5, in step with the record's timeZoneHours.
    names.reading = {-630, 0, places::ClockCase::kSkipped, "+1030"};
    names.summerTyped = true;
    names.placeReading = places::ZoneReading{-630, 0, places::ClockCase::kOrdinary, "+1030"};
    const std::vector<std::string> notes = nameNotes(names, record);
    SCOPED_TRACE(names.place->name + ", " + names.place->state + ", " + names.place->country);
    // Without these flags a note that was left out altogether would pass, as the loop checks just
    // the notes it finds.
    bool placeSeen = false;
    bool zoneSeen = false;
    for (const std::string& note : notes) {
      EXPECT_LE(characterCount(note), kNoteColumns) << note;
      // rfind with position 0 looks at the start of the note alone, so this asks whether it begins
      // with "Place ".
      if (note.rfind("Place ", 0) == 0) {
        placeSeen = true;
        EXPECT_EQ(note.substr(note.size() - placeValues.size()), placeValues) << note;
      }
      if (note.rfind("Zone ", 0) == 0) {
        zoneSeen = true;
        EXPECT_EQ(note.substr(note.size() - zoneValues.size()), zoneValues) << note;
      }
    }
    EXPECT_TRUE(placeSeen && zoneSeen);
    // One failing place is enough to go on; the rest of the atlas would probably repeat the same
    // failure many times over.
    if (HasFailure()) break;
  }
}

// The reproductions of names a person trusts, with the system's atlas and
// zones: the record's zone, daylight saving and place, and every note.
TEST(NameNotes, SayWhatTheChartUsesWithTheSystemsNames) {
  // The typed answers run name, date, time, zone, daylight saving, place, longitude, latitude,
  // then two left blank here. timeZoneHours leaves daylight saving out: Paris, Texas is -6.0 both
  // in April (CST) and in July (CDT, with 1.00 beside it). The notes are compared as a whole list,
  // so their order and number count too. In the London and Paris case the zones differ though the
  // clocks agree, 0.00 + 1.00 against +1.00, and the note is still expected.
  const struct {
    const char* title;
    TypedAnswers typed;
    const char* zoneText;
    double timeZoneHours;
    const char* placeText;
    std::vector<std::string> notes;
  } kCases[] = {
      {"a town in the place field brings its zone",
       {"-", "3.4.1962", "14.25", "", "", "Paris, Texas", "", "", "", ""},
       "Paris, Texas",
       -6.0,
       "Paris, Texas",
       {"Zone America/Chicago (CST): timezone -6.00, daylight saving 0.00",
        "Before 1970 the database keeps the clocks of Chicago for the whole zone.",
        "Local practice may have differed; a typed daylight saving overrides it.",
        "Place Paris, Texas, United States of America: 33.40 N, 95.33 W"}},
      {"a typed zone is kept and the place's named",
       {"-", "3.4.1962", "14.25", "3", "", "Paris, Texas", "", "", "", ""},
       "3",
       3.0,
       "Paris, Texas",
       {"Place Paris, Texas, United States of America: 33.40 N, 95.33 W",
        "Paris, Texas keeps America/Chicago, -6.00 then; the chart uses +3.00 as typed"}},
      {"the place after a zone given as a place is as named",
       {"-", "1.7.1962", "14.25", "Paris, Texas", "", "", "", "", "", ""},
       "Paris, Texas",
       -6.0,
       "Paris, Texas",
       {"Zone America/Chicago (CDT): timezone -6.00, daylight saving 1.00",
        "Before 1970 the database keeps the clocks of Chicago for the whole zone.",
        "Local practice may have differed; a typed daylight saving overrides it.",
        "Place Paris, Texas, United States of America: 33.40 N, 95.33 W"}},
      {"a zone London with the place Paris",
       {"-", "3.4.1962", "14.25", "London", "", "Paris", "", "", "", ""},
       "London",
       0.0,
       "Paris",
       {"Zone Europe/London (BST): timezone 0.00, daylight saving 1.00",
        "Place Paris, Ile-de-France Region, France: 48.51 N, 2.21 E",
        "1 of 2 named Paris: add a state or country",
        "Paris keeps Europe/Paris, +1.00 then; the chart uses +1.00"}},
      // an old name of a zone is that zone: its place is no other zone's
      {"an old name of the place's own zone",
       {"-", "1.6.1990", "12.00", "Asia/Calcutta", "", "Kolkata", "", "", "", ""},
       "Asia/Calcutta",
       5.5,
       "Kolkata",
       {"Zone Asia/Calcutta (IST): timezone +5.30, daylight saving 0.00",
        "Place Kolkata, State of West Bengal, India: 22.34 N, 88.22 E"}},
      {"an old name of the zone, before 1970 elsewhere in it",
       {"-", "1.7.1962", "14.25", "US/Central", "", "Paris, Texas", "", "", "", ""},
       "US/Central",
       -6.0,
       "Paris, Texas",
       {"Zone US/Central (CDT): timezone -6.00, daylight saving 1.00",
        "Before 1970 the database keeps the clocks of Chicago for the whole zone.",
        "Local practice may have differed; a typed daylight saving overrides it.",
        "Place Paris, Texas, United States of America: 33.40 N, 95.33 W"}},
      {"a typed summer time after a named zone",
       {"-", "15.07.2021", "12.00", "Europe/Berlin", "0", "-", "13.24", "52.31", "", ""},
       "Europe/Berlin",
       1.0,
       "-",
       {"Zone Europe/Berlin (CEST): timezone +1.00, daylight saving 0.00 typed",
        "The database's daylight saving then: 1.00"}},
      {"a zone name as long as any answer",
       {"-", "15.07.2021", "12.00", "Stratford-upon-Avon, United Kingdom", "", "", "", "", "", ""},
       "Stratford-upon-Avon, United Kingdom",
       0.0,
       "Stratford-upon-Avon, United Kingdom",
       {"Zone Europe/London (BST): timezone 0.00, daylight saving 1.00",
        "Place Stratford-upon-Avon, England, United Kingdom: 52.11 N, 1.42 W"}},
      {"a long state and country shortened",
       {"-", "15.07.2021", "12.00", "Sarajevo", "", "", "", "", "", ""},
       "Sarajevo",
       1.0,
       "Sarajevo",
       {"Zone Europe/Sarajevo (CEST): timezone +1.00, daylight saving 1.00",
        "Place Sarajevo, Federation of Bosnia and Herzegovina, BA: 43.51 N, 18.21 E"}},
      // a report typed in ASCII stays in ASCII; one typed beyond it keeps the
      // atlas's letters
      {"the atlas's letters in ASCII when every typed text is",
       {"-", "15.07.2021", "12.00", "Sao Paulo", "", "", "", "", "", ""},
       "Sao Paulo",
       -3.0,
       "Sao Paulo",
       {"Zone America/Sao_Paulo (-03): timezone -3.00, daylight saving 0.00",
        "Place Sao Paulo, Sao Paulo, Brazil: 23.33 S, 46.38 W"}},
      {"the atlas's letters as they are when a typed text is not ASCII",
       {"Zo\u00EB", "15.07.2021", "12.00", "Sao Paulo", "", "", "", "", "", ""},
       "Sao Paulo",
       -3.0,
       "Sao Paulo",
       {"Zone America/Sao_Paulo (-03): timezone -3.00, daylight saving 0.00",
        "Place S\u00E3o Paulo, S\u00E3o Paulo, Brazil: 23.33 S, 46.38 W"}},
      {"a long country as its code",
       {"-", "15.07.2021", "12.00", "Washington D.C.", "", "", "", "", "", ""},
       "Washington D.C.",
       -5.0,
       "Washington D.C.",
       {"Zone America/New_York (EDT): timezone -5.00, daylight saving 1.00",
        "Place Washington D.C., District of Columbia, US: 38.54 N, 77.02 W"}},
      {"namesakes of the name as typed where it found another",
       {"-", "15.07.2021", "12.00", "Washington, US", "", "", "", "", "", ""},
       "Washington, US",
       -5.0,
       "Washington, US",
       {"Zone America/New_York (EDT): timezone -5.00, daylight saving 1.00",
        "Place Washington D.C., District of Columbia, US: 38.54 N, 77.02 W",
        "1 of 3 named Washington: add a state or country"}},
      {"a long state kept, the country dropped",
       {"-", "15.07.2021", "12.00", "Tijuana", "", "", "", "", "", ""},
       "Tijuana",
       -8.0,
       "Tijuana",
       {"Zone America/Tijuana (PDT): timezone -8.00, daylight saving 1.00",
        "Place Tijuana, Free and Sovereign State of Baja California: 32.30 N, 117.00 W"}},
      {"a state that repeats the name dropped",
       {"-", "15.07.2021", "12.00", "", "", "Santiago del Estero", "", "", "", ""},
       "Santiago del Estero",
       -3.0,
       "Santiago del Estero",
       {"Zone America/Argentina/Cordoba (-03): timezone -3.00, daylight saving 0.00",
        "Place Santiago del Estero, Argentina: 27.48 S, 64.16 W"}},
  };
  const places::Resolver& names = zones::databaseResolver();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.title);
    const auto record = recordOf(c.typed, names);
    // A refused record ends the whole test, because the lines below read through the optional.
    ASSERT_TRUE(record.has_value());
    // A blank zone or place takes over the text of the other field: "Paris, Texas" typed as the
    // place is also expected as timeZoneText, and the reverse holds when it is typed as the zone.
    EXPECT_EQ(record->timeZoneText, c.zoneText);
    EXPECT_DOUBLE_EQ(record->timeZoneHours, c.timeZoneHours);
    EXPECT_EQ(record->placeText, c.placeText);
    EXPECT_EQ(record->nameNotes, c.notes);
  }
}

// The locale of a test, set back at its end.
class GermanLocale {
 public:
  // setlocale returns null and leaves the locale as it was when the system lacks de_DE.UTF-8;
  // set() lets the test tell the two apart.
  GermanLocale() : set_(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {}
  ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
  // Not copyable, since the destructor of a copy would put the plain locale back while the first
  // object is still in use.
  GermanLocale(const GermanLocale&) = delete;
  GermanLocale& operator=(const GermanLocale&) = delete;
  [[nodiscard]] bool set() const { return set_; }

 private:
  bool set_;
};

// Under a German locale a German name resolves, and the notes keep the
// atlas's own English spelling; under the plain locale the German name is
// refused like any unknown one.
TEST(NameNotes, AGermanNameResolvesUnderAGermanLocaleAndTheNotesStayEnglish) {
  const places::Resolver& names = zones::databaseResolver();
  const TypedAnswers munich{"-", "15.07.2021", "12.00", "", "", "M\u00FCnchen", "", "", "", ""};
  const TypedAnswers vienna{"-", "15.07.2021", "12.00", "Wien", "", "", "", "", "", ""};
  // Has to run before GermanLocale is built. The same resolver then accepts the same answers
  // further down, which shows that a lookup follows the locale in force at the time and not the
  // one at the resolver's first use.
  EXPECT_FALSE(recordOf(munich, names).has_value());
  // Stays in force to the end of the test, the skip below included.
  const GermanLocale german;
  if (!german.set()) GTEST_SKIP() << "no de_DE.UTF-8 locale: scripts/setup test makes it";
  const struct {
    const TypedAnswers& typed;
    std::vector<std::string> notes;
  } kCases[] = {
      {munich,
       {"Zone Europe/Berlin (CEST): timezone +1.00, daylight saving 1.00",
        "Place Munich, Bavaria, Germany: 48.08 N, 11.35 E"}},
      {vienna,
       {"Zone Europe/Vienna (CEST): timezone +1.00, daylight saving 1.00",
        "Place Vienna, Vienna, Austria: 48.13 N, 16.22 E"}},
  };
  for (const auto& c : kCases) {
    // One of the two fields is blank in either case, so joining them gives the name that was
    // typed.
    SCOPED_TRACE(c.typed.place + c.typed.zone);
    const auto record = recordOf(c.typed, names);
    ASSERT_TRUE(record.has_value());
    // German number formatting uses a decimal comma, yet the expected notes keep the point, as in
    // +1.00 and 48.08 N.
    EXPECT_EQ(record->nameNotes, c.notes);
  }
}

}  // namespace
}  // namespace velorin::entry
