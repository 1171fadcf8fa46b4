#pragma once

#include <cstdint>
#include <limits>

#include <halvo/memory.h>

namespace vorn::test {

/// While it lives, counts what the calling thread allocates through `halvo`, and can refuse one allocation.
class AllocationWatch {
 public:
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

  /// `failAt` is the zero-based number of the allocation that fails as out of memory.
  explicit AllocationWatch(uint64_t failAt = kNever);
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  uint64_t allocations() const { return allocations_; }
  /// Bytes allocated less bytes released.
  int64_t balance() const { return balance_; }
  bool hasFailed() const { return allocations_ > failAt_; }

 private:
  static bool onAllocate(uint64_t size);
  static void onRelease(uint64_t size);

  const uint64_t failAt_;
  uint64_t allocations_ = 0;
  int64_t balance_ = 0;
  const halvo::MemoryHooks replaced_ = halvo::memory_manager().hooks();
};

}  // namespace vorn::test
