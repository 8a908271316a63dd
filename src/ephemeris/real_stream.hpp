#pragma once

#include <span>

namespace velorin::ephemeris {

// The numeric items of the reference data, taken front to back.
class RealStream {
 public:
  virtual ~RealStream() = default;
  virtual double nextReal() = 0;
  // The next values.size() items into `values`, in order: what as many
  // nextReal calls give, in one call for a whole element block or group.
  virtual void nextReals(std::span<double> values) {
    for (double& value : values) value = nextReal();
  }
};

}  // namespace velorin::ephemeris
