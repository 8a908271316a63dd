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
  // The next buffer.size() values, as nextReals gives them: a stream that holds
  // them in memory may show its own storage instead of filling `buffer`.
  virtual std::span<const double> takeReals(std::span<double> buffer) {
    nextReals(buffer);
    return buffer;
  }
};

}  // namespace velorin::ephemeris
