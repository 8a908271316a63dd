#pragma once

#include "places/resolver.hpp"

namespace velorin::support {

// A clock case as the tests and the zone probe print it.
constexpr const char* clockCaseName(places::ClockCase clockCase) {
  switch (clockCase) {
    case places::ClockCase::kOrdinary:
      return "ordinary";
    case places::ClockCase::kLocalMeanTime:
      return "lmt";
    case places::ClockCase::kSkipped:
      return "skipped";
    case places::ClockCase::kRepeated:
      return "repeated";
  }
  return "?";
}

}  // namespace velorin::support
