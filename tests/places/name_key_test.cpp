#include "places/name_key.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velorin::places {
namespace {

TEST(NameKey, FoldsCaseAccentsAndBlanks) {
  const struct {
    const char* text;
    const char* key;
  } kCases[] = {
      {"Zürich", "zurich"},
      {"ZÜRICH", "zurich"},
      {"Zu\u0308rich", "zurich"},  // the accent typed as a mark of its own
      {"zurich", "zurich"},
      {"São Paulo", "sao paulo"},
      {"  New   York ", "new york"},
      {"Kraków", "krakow"},
      {"Łódź", "lodz"},
      {"Straße", "strasse"},
      {"Đà Nẵng", "da nang"},
      {"İzmir", "izmir"},
      {"St. John’s", "st john's"},
      {"St.John's", "st john's"},
      {"Europe/Berlin", "europe/berlin"},
      {"Москва", "Москва"},  // no folding for other scripts: only exact spelling
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(nameKey(c.text), std::optional<std::string>(c.key));
  }
}

TEST(NameKey, RefusesWhatIsNoName) {
  const std::string kCases[] = {
      "",
      "   ",
      ". .",
      "Lon\tdon",
      "London\x1b",
      "London\x7f",
      "Lon\xc2\x85"
      "don",               // a control character of the upper half
      "Z\xfcrich",         // Latin-1, not UTF-8
      "Z\xc3",             // cut short
      "\xc0\xaf",          // an overlong form
      "\xed\xa0\x80",      // a surrogate
      "\xf4\x90\x80\x80",  // beyond U+10FFFF
      std::string(kLongestAnswer + 1, 'a'),
      std::string("Lon\0don", 7),
  };
  for (const auto& text : kCases) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(nameKey(text), std::nullopt);
  }
}

TEST(NameKey, TakesTheLongestAnswer) {
  EXPECT_EQ(nameKey(std::string(kLongestAnswer, 'A')), std::string(kLongestAnswer, 'a'));
}

// The atlas's names in ASCII for a report typed in ASCII: accents dropped,
// capitals kept, ligatures spelt out, what has no ASCII spelling a "?".
TEST(AsciiSpelling, KeepsTheCaseOfEveryLetter) {
  const struct {
    const char* text;
    const char* spelled;
  } kCases[] = {
      {"S\u00E3o Paulo", "Sao Paulo"},
      {"\u00CEle-de-France Region", "Ile-de-France Region"},
      {"Z\u00FCrich", "Zurich"},
      {"\u0141\u00F3d\u017A", "Lodz"},
      {"\u017Bywiec", "Zywiec"},
      {"\u00C6r\u00F8", "Aero"},
      {"Stra\u00DFe", "Strasse"},
      {"\u1E9Eo", "?o"},
      {"Ha Noi \u0110\u1ED3ng", "Ha Noi Dong"},
      {"\u5317\u4EAC", "??"},
      {"plain ASCII, kept", "plain ASCII, kept"},
      {"bad \xC3", "bad ?"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(asciiSpelling(c.text), c.spelled);
  }
}

}  // namespace
}  // namespace velorin::places
