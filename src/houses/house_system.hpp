#pragma once

// The house system of a chart, as the entry form records it and the cusps
// are computed from it.
namespace velorin::houses {

enum class HouseSystem : int { placidus = 1, koch = 2, equal = 3 };

}  // namespace velorin::houses
