#pragma once

#include <cstdint>

// Counts the heap allocations of the whole benchmark process: the global
// operators new and delete are replaced in allocation_counter.cpp.
namespace velorin::bench {

// Allocations (calls of any operator new) since the process started.
[[nodiscard]] std::uint64_t allocationCount() noexcept;

// Counts the allocations made while it lives.
class AllocationScope {
 public:
  AllocationScope() noexcept : start_(allocationCount()) {}
  [[nodiscard]] std::uint64_t count() const noexcept { return allocationCount() - start_; }

 private:
  std::uint64_t start_;
};

}  // namespace velorin::bench
