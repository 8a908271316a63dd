#include "control/identity_hash.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace velorin::control {
namespace {

TEST(IdentityHash, IsFnv1a64) {
  // the published test values of FNV-1a 64
  const struct {
    std::string_view bytes;
    std::uint64_t hash;
  } kCases[] = {
      {"", 0xcbf29ce484222325U},
      {"a", 0xaf63dc4c8601ec8cU},
      {"foobar", 0x85944171f73967e8U},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.bytes);
    IdentityHash hash;
    hash.add(c.bytes);
    EXPECT_EQ(hash.value(), c.hash);
  }
}

TEST(IdentityHash, RealsByBitPattern) {
  IdentityHash zero;
  zero.addReal(0.0);
  IdentityHash negativeZero;
  negativeZero.addReal(-0.0);
  EXPECT_NE(zero.value(), negativeZero.value());
}

// Every screen, printed byte and chart value of 100 random births in all three
// house systems and both modes. A change that is meant to keep every output
// keeps these numbers; a change of any output must take new ones, on purpose,
// with `velorin_identity 16 100 --cycles > tests/data/identity_16_100.txt`
// (bench/run shows a larger run). The hash after every cycle is kept, so that
// a failure names the first birth, house system and mode whose output differs.
TEST(IdentityHash, RandomBirthsKeepEveryOutput) {
  const IdentityResult result = identityHash(16, 100);
  EXPECT_EQ(result.cycles, 100 * 6) << "every cycle reaches the closing prompt";
  std::vector<std::string> lines;
  for (const IdentityStep& step : result.steps) lines.push_back(stepLine(step));
  lines.push_back(summaryLine(result));

  std::ifstream in(VELORIN_TEST_DATA_DIR "/identity_16_100.txt");
  ASSERT_TRUE(in) << "identity_16_100.txt";
  std::vector<std::string> pinned;
  for (std::string line; std::getline(in, line);) pinned.push_back(line);

  ASSERT_EQ(lines.size(), pinned.size());
  const auto parted = std::mismatch(lines.begin(), lines.end(), pinned.begin());
  if (parted.first != lines.end()) {
    EXPECT_EQ(*parted.first, *parted.second) << "the first cycle whose output differs";
  }
}

std::string hex(std::uint64_t value) {
  std::array<char, 17> text{};
  std::snprintf(text.data(), text.size(), "%016" PRIx64, value);
  return text.data();
}

TEST(IdentityHash, StepsNameEveryCycleInOrder) {
  const IdentityResult result = identityHash(3, 2);
  const std::vector<std::string> kCycles = {
      "cycle birth=0 houses=p output=s", "cycle birth=0 houses=p output=p",
      "cycle birth=0 houses=k output=s", "cycle birth=0 houses=k output=p",
      "cycle birth=0 houses=e output=s", "cycle birth=0 houses=e output=p",
      "cycle birth=1 houses=p output=s", "cycle birth=1 houses=p output=p",
      "cycle birth=1 houses=k output=s", "cycle birth=1 houses=k output=p",
      "cycle birth=1 houses=e output=s", "cycle birth=1 houses=e output=p",
  };
  ASSERT_EQ(result.steps.size(), kCycles.size());
  for (std::size_t n = 0; n < kCycles.size(); ++n) {
    EXPECT_EQ(stepLine(result.steps[n]), kCycles[n] + " hash=" + hex(result.steps[n].hash));
  }
  // the running hash after the last cycle is the whole run's
  EXPECT_EQ(result.steps.back().hash, result.hash);
  EXPECT_EQ(summaryLine(result), "identity seed=3 births=2 cycles=12 hash=" + hex(result.hash));
}

}  // namespace
}  // namespace velorin::control
