#pragma once

#include <cstdint>
#include <limits>
#include <new>

#include <gtest/gtest.h>

#include <halvo/memory.h>

namespace vorn::test {

/// While it lives, counts what the calling thread allocates through `halvo`, and can refuse one allocation.
class AllocationWatch {
 public:
  static constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

  /// `failAt` is the zero-based number of the allocation that fails as out of memory; every allocation of more than
  /// `largest` bytes fails as well, as a thread's memory limit would refuse it.
  explicit AllocationWatch(uint64_t failAt = kNever, uint64_t largest = kNever);
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  uint64_t allocations() const { return allocations_; }
  /// Bytes allocated less bytes released.
  int64_t balance() const { return balance_; }
  /// The largest balance so far.
  int64_t peak() const { return peak_; }
  bool hasFailed() const { return allocations_ > failAt_; }

 private:
  static bool onAllocate(uint64_t size);
  static void onRelease(uint64_t size);

  const uint64_t failAt_;
  const uint64_t largest_;
  uint64_t allocations_ = 0;
  int64_t balance_ = 0;
  int64_t peak_ = 0;
  const halvo::MemoryHooks replaced_ = halvo::memory_manager().hooks();
};

/// Fails the first allocation of a piece of work, then the second, and so on until the work runs without failing.
/// Each time `work(state)` works on a fresh `State`; then `check(state, refused)` looks at what it left, `refused` when
/// the work ran out of memory; then the state goes. The work has to run out just when an allocation was failed, and
/// nothing may be left allocated.
template <class State>
void sweep_allocation_failures(auto work, auto check) {
  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    const AllocationWatch watch(failAt);
    bool refused = false;
    {
      State state;
      try {
        work(state);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      check(state, refused);
      if (testing::Test::HasFatalFailure()) return;
    }
    ASSERT_EQ(refused, watch.hasFailed());
    ASSERT_EQ(watch.balance(), 0);
    if (!refused) break;
  }
}

}  // namespace vorn::test
