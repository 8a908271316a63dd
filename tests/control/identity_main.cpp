// Prints the identity hash of N random births from a seed (see
// identity_hash.hpp); bench/run shows it next to the timings. With --cycles,
// first the hash after every cycle, one line each, so that two builds' lists
// part at the first birth, house system and mode whose output differs.
//   velorin_identity <seed> <births> [--cycles]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "control/identity_hash.hpp"

int main(int argc, char** argv) {
  const bool everyCycle = argc == 4 && std::string_view(argv[3]) == "--cycles";
  if (argc != 3 && !everyCycle) {
    std::fprintf(stderr, "usage: %s <seed> <births> [--cycles]\n", argv[0]);
    return 2;
  }
  const std::uint64_t seed = std::strtoull(argv[1], nullptr, 10);
  const int births = std::atoi(argv[2]);
  const velorin::control::IdentityResult result = velorin::control::identityHash(seed, births);
  if (everyCycle) {
    for (const velorin::control::IdentityStep& step : result.steps) {
      std::puts(velorin::control::stepLine(step).c_str());
    }
  }
  std::puts(velorin::control::summaryLine(result).c_str());
  // every cycle must reach the closing prompt, or the hash covers less than it says
  return result.cycles == births * 6 ? 0 : 1;
}
