#pragma once

#include "places/resolver.hpp"

namespace velorin::zones {

// The program's process-wide resolver: the system's time-zone database and
// the atlas library. The database is read at the first name, the atlas
// library opened at the first place name: a form of numbers needs neither.
[[nodiscard]] const places::Resolver& databaseResolver();

}  // namespace velorin::zones
