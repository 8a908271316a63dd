#include "zones/zone_files.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velorin::zones {
namespace {

// The parts of a zone file's data: changes at universal seconds, the type
// each change brings, the types and their abbreviations.
struct Type {
  std::int64_t offset;  // seconds east, as the file stores it
  unsigned summer;      // the file's flag byte
  unsigned abbreviation;
};
struct ZoneData {
  std::vector<std::int64_t> changes{-1700000000, 1000000000, 1100000000};
  std::vector<unsigned> typeOf{1, 2, 1};
  std::vector<Type> types{{-75, 0, 0}, {3600, 0, 4}, {7200, 1, 8}};
  std::string abbreviations{std::string("LMT\0CET\0CEST\0", 13)};
  char version = '2';
  char secondVersion = '2';
  std::string rule = "CET-1CEST,M3.5.0,M10.5.0/3";
};

std::string bigEndian(std::uint64_t value, std::size_t bytes) {
  std::string text;
  for (std::size_t i = bytes; i-- > 0;) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

std::string header(char version, const ZoneData& data) {
  std::string text = "TZif";
  text += version;
  text += std::string(15, '\0');
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{0}, std::size_t{0}, data.changes.size(), data.types.size(),
        data.abbreviations.size()}) {
    text += bigEndian(count, 4);
  }
  return text;
}

std::string block(const ZoneData& data, std::size_t timeBytes) {
  std::string text;
  for (const std::int64_t change : data.changes) {
    text += bigEndian(static_cast<std::uint64_t>(change), timeBytes);
  }
  for (const unsigned type : data.typeOf) text += static_cast<char>(type);
  for (const Type& type : data.types) {
    text += bigEndian(static_cast<std::uint64_t>(type.offset), 4);
    text += static_cast<char>(type.summer);
    text += static_cast<char>(type.abbreviation);
  }
  return text + data.abbreviations;
}

// The file as zic writes it: the data with times of four bytes, and for a
// newer version the same with times of eight and the rule on the last line.
std::string zoneFile(const ZoneData& data) {
  std::string text = header(data.version, data) + block(data, 4);
  if (data.version == '\0') return text;
  return text + header(data.secondVersion, data) + block(data, 8) + "\n" + data.rule + "\n";
}

// Each check date/tz leaves to its callers (it asserts, throws or indexes
// out of its tables) and each damage: refused; the rest taken with the rule.
TEST(ZoneFiles, TakesOnlyWhatDateTzCanReadAndNoClockKept) {
  const auto changed = [](const std::function<void(ZoneData&)>& change) {
    ZoneData data;
    change(data);
    return zoneFile(data);
  };
  const std::string whole = zoneFile({});
  const struct {
    const char* what;
    std::string bytes;
    std::optional<std::string> rule;
  } kCases[] = {
      {"a whole file", whole, "CET-1CEST,M3.5.0,M10.5.0/3"},
      {"a file of the first version", changed([](ZoneData& d) { d.version = '\0'; }), ""},
      {"an offset of 16 h", changed([](ZoneData& d) { d.types[0].offset = -16 * 3600; }),
       "CET-1CEST,M3.5.0,M10.5.0/3"},
      {"no rule", changed([](ZoneData& d) { d.rule = ""; }), ""},
      // date/tz asserts
      {"headers of two versions", changed([](ZoneData& d) { d.secondVersion = '3'; }), {}},
      {"no magic", "TZiF" + whole.substr(4), {}},
      {"no second magic",
       [&] {
         std::string bytes = whole;
         bytes[bytes.find("TZif", 4) + 3] = 'F';
         return bytes;
       }(),
       {}},
      {"a version of no file", changed([](ZoneData& d) { d.version = d.secondVersion = '1'; }), {}},
      {"the header alone", whole.substr(0, 44), {}},
      // date/tz throws or indexes out of its tables
      {"cut short", whole.substr(0, whole.size() - 10), {}},
      {"no types",
       changed([](ZoneData& d) {
         d.types.clear();
         d.changes.clear();
         d.typeOf.clear();
       }),
       {}},
      {"a change to a type the file lacks", changed([](ZoneData& d) { d.typeOf[1] = 3; }), {}},
      {"an abbreviation the file lacks",
       changed([](ZoneData& d) { d.types[2].abbreviation = 13; }),
       {}},
      {"counts beyond the file", "TZif2" + std::string(15, '\0') + std::string(24, '\xff'), {}},
      // damage
      {"an offset of -2^31 s", changed([](ZoneData& d) { d.types[1].offset = -2147483648LL; }), {}},
      {"an offset beyond 16 h",
       changed([](ZoneData& d) { d.types[0].offset = 16 * 3600 + 1; }),
       {}},
      {"a summer flag of 2", changed([](ZoneData& d) { d.types[2].summer = 2; }), {}},
      {"changes out of order", changed([](ZoneData& d) { d.changes[2] = d.changes[1]; }), {}},
      {"a change after the year 9999",
       changed([](ZoneData& d) { d.changes[2] = 253402300800; }),
       {}},
      {"a last line without its line end", whole.substr(0, whole.size() - 1), {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(zoneFileRule(c.bytes), c.rule);
  }
}

}  // namespace
}  // namespace velorin::zones
