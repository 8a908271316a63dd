#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>

#include "console/virtual_console.hpp"
#include "entry/birth_record.hpp"

// The fixed birth data every benchmark cycles through: dates from 1800 to 2099,
// latitudes from 66 degrees south to 66 degrees north, all kinds of zones.
namespace velorin::bench {

// One birth as typed on the form (dd.mm.yyyy, hh.mm, dd.mm).
struct BirthAnswers {
  const char* date;
  const char* time;
  const char* zone;
  const char* daylightSaving;
  const char* longitudeEast;
  const char* latitudeNorth;
};

[[nodiscard]] std::span<const BirthAnswers> birthAnswers() noexcept;

// The confirmed record of the answers, as the form would store it; name and
// place are fixed texts.
[[nodiscard]] entry::BirthRecord makeRecord(const BirthAnswers& answers,
                                            houses::HouseSystem houseSystem, int outputMode);

// Scripts the answers of the form for the birth, Placidus, print mode, then
// confirms them with Enter.
void typeAnswers(console::VirtualConsole& console, const BirthAnswers& answers);

// Births drawn from a seed, a new one on every call, in the ranges of the
// fixed ones: dates from 1800 to 2099 on any day of the month, any minute of
// the day, zones in half hours from 12 west to 12 east, daylight saving from 0
// to 2 hours, any longitude and latitudes from 66 degrees south to 66 north.
// Each field is drawn in a statement of its own, so every compiler draws the
// same births from one seed.
class BirthDraw {
 public:
  explicit BirthDraw(std::uint64_t seed) : engine_(seed) {}
  [[nodiscard]] entry::BirthRecord next(houses::HouseSystem houseSystem, int outputMode);

 private:
  [[nodiscard]] int below(int n) {
    return static_cast<int>(engine_() % static_cast<std::uint64_t>(n));
  }
  std::mt19937_64 engine_;
};

// The seed of the fresh births: chartFresh draws from it, and the fresh floor
// replays the maths calls of the first kFreshBirths it draws.
inline constexpr std::uint64_t kFreshSeed = 20;
inline constexpr std::size_t kFreshBirths = 256;

inline constexpr houses::HouseSystem kHouseSystems[] = {
    houses::HouseSystem::placidus, houses::HouseSystem::koch, houses::HouseSystem::equal};

[[nodiscard]] const char* houseSystemName(houses::HouseSystem houseSystem) noexcept;

}  // namespace velorin::bench
