#include "control/identity_hash.hpp"

#include <gtest/gtest.h>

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
// keeps this number; a change of any output must take a new one, on purpose,
// with `velorin_identity 16 100` (bench/run shows a larger run).
TEST(IdentityHash, RandomBirthsKeepEveryOutput) {
  const IdentityResult result = identityHash(16, 100);
  EXPECT_EQ(result.cycles, 100 * 6) << "every cycle reaches the closing prompt";
  EXPECT_EQ(result.hash, 0x8c3c0fc76cb0a116U) << std::hex << result.hash;
}

}  // namespace
}  // namespace velorin::control
