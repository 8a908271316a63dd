#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The identity check of the whole program: random births through every stage,
// folded into one number that changes with any byte shown, printed or
// computed. Run it before and after a change meant to keep every output.
namespace velorin::control {

// FNV-1a over 64 bits.
class IdentityHash {
 public:
  void add(std::string_view bytes) noexcept;
  // The length first, so that two texts never hash like their concatenation.
  void addText(std::string_view text) noexcept;
  void addInteger(std::uint64_t value) noexcept;
  // The bit pattern: -0 and 0, or two NaNs, differ.
  void addReal(double value) noexcept;
  [[nodiscard]] std::uint64_t value() const noexcept { return state_; }

 private:
  std::uint64_t state_ = 0xcbf29ce484222325U;
};

// The hash as it stands after one cycle: the first step where two runs part
// names the birth, house system and mode whose output differs.
struct IdentityStep {
  int birth = 0;                 // from 0, in the order drawn
  std::string_view houseSystem;  // the answer typed: "p", "k" or "e"
  std::string_view outputMode;   // the answer typed: "s" or "p"
  std::uint64_t hash = 0;
};

struct IdentityResult {
  std::uint64_t seed = 0;
  int births = 0;
  std::uint64_t hash = 0;
  int cycles = 0;                   // horoscope cycles that reached the closing prompt
  std::vector<IdentityStep> steps;  // births x 3 house systems x 2 modes
};

// `births` random births drawn from `seed` (dates 1800 to 2099, any time,
// zone, daylight saving, longitude and latitude the form accepts), each run
// in Placidus, Koch and equal houses, on the screen and in print mode, through
// runProgram on the virtual console and a string printer. Hashes every screen
// with its cursor at every key wait, the printed bytes, the exit status and
// every real (bit pattern) and text of the cycle's ChartState.
[[nodiscard]] IdentityResult identityHash(std::uint64_t seed, int births);

// "cycle birth=<n> houses=<p|k|e> output=<s|p> hash=<16 hex digits>"
[[nodiscard]] std::string stepLine(const IdentityStep& step);
// "identity seed=<seed> births=<n> cycles=<n> hash=<16 hex digits>"
[[nodiscard]] std::string summaryLine(const IdentityResult& result);

}  // namespace velorin::control
