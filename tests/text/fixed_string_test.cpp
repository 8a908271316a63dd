#include "text/fixed_string.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace velorin::text {
namespace {

// Built at compile time: the texts of a table stay constexpr.
constexpr FixedString<12> kJoined = [] {
  FixedString<12> text("Sun");
  text += FixedString<4>(" and");
  text.append(" Moon and more");
  return text;
}();
static_assert(kJoined.view() == "Sun and Moon");

// Appends are cut at the capacity, whatever kind of text comes.
TEST(FixedString, AppendsAreCutAtTheCapacity) {
  const struct {
    const char* what;
    std::string_view before;
    std::string_view added;
    std::string_view after;
  } kCases[] = {
      {"room for all", "ab", "cdef", "abcdef"}, {"exactly full", "abcd", "efgh", "abcdefgh"},
      {"cut", "abcdef", "ghij", "abcdefgh"},    {"already full", "abcdefgh", "x", "abcdefgh"},
      {"nothing added", "abc", "", "abc"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    FixedString<8> byView(c.before);
    byView += c.added;
    EXPECT_EQ(byView.view(), c.after);
    FixedString<8> byFixed(c.before);
    byFixed += FixedString<4>(c.added);
    EXPECT_EQ(byFixed.view(), c.after);
  }
}

// A fixed text is copied as a whole block when it fits: only its own
// characters count, never what its storage holds beyond them.
TEST(FixedString, AppendOfAFixedTextTakesOnlyItsCharacters) {
  FixedString<6> shortened("abcdef");
  shortened.assign("ab");  // "cdef" stays in the storage behind the text
  FixedString<16> text("<");
  text += shortened;
  EXPECT_EQ(text.view(), "<ab");
  text += ">";
  EXPECT_EQ(text.view(), "<ab>");
  text += FixedString<6>();
  EXPECT_EQ(text.view(), "<ab>");

  // no room for the whole storage: the characters still fit
  FixedString<8> nearlyFull("1234567");
  nearlyFull += FixedString<6>("8");
  EXPECT_EQ(nearlyFull.view(), "12345678");
  FixedString<8> cut("12345");
  cut += FixedString<6>("abcdef");
  EXPECT_EQ(cut.view(), "12345abc");
}

}  // namespace
}  // namespace velorin::text
