/*
 * Replaces the global operators new and delete so that an allocation anywhere in the process adds
 * one to a shared counter. The plain and nothrow forms go through allocate, the aligned ones
 * through allocateAligned, and both throw std::bad_alloc when the C heap has nothing to give. Both
 * draw on that same heap, so each form of delete need only call free. allocationCount reads the
 * counter, and callers take the difference of two readings.
 */
#include "allocation_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

namespace velorin::bench {

namespace {

// Constant-initialized, so allocations made by static constructors already find it ready. Relaxed
// order is enough: only the number matters, and no other data is published through it.
std::atomic<std::uint64_t> gAllocations{0};

[[nodiscard]] void* allocate(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

[[nodiscard]] void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment
  const std::size_t rounded = (size + align - 1) / align * align;
  // Size 100 at alignment 64 is rounded to 128; size 0 rounds to 0 and takes one full alignment,
  // 64, instead.
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t allocationCount() noexcept { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace velorin::bench

// The replaced global allocation functions: every form of new counts once.
void* operator new(std::size_t size) { return velorin::bench::allocate(size); }
void* operator new[](std::size_t size) { return velorin::bench::allocate(size); }
// The exception must not leave a noexcept function, so failure becomes null; the attempt has been
// counted by then.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return velorin::bench::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return velorin::bench::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return velorin::bench::allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return velorin::bench::allocateAligned(size, alignment);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
