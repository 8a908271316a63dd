// Prints the identity hash of N random births from a seed (see
// identity_hash.hpp); bench/run shows it next to the timings.
//   velorin_identity <seed> <births>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "control/identity_hash.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <seed> <births>\n", argv[0]);
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const int births = std::atoi(argv[2]);
  const velorin::control::IdentityResult result = velorin::control::identityHash(seed, births);
  std::printf("identity seed=%" PRIu64 " births=%d cycles=%d hash=%016" PRIx64 "\n", seed, births,
              result.cycles, result.hash);
  // every cycle must reach the closing prompt, or the hash covers less than it says
  return result.cycles == births * 6 ? 0 : 1;
}
