/*
 * Installs hooks in the halvo memory manager that pass each allocation and release to the calling
 * thread's current watch, and puts the former hooks back at the end.
 */
#include "support/allocation_watch.h"

#include <algorithm>

namespace vorn::test {
namespace {

thread_local AllocationWatch* currentWatch = nullptr;

}  // namespace

AllocationWatch::AllocationWatch(uint64_t failAt, uint64_t largest) : failAt_(failAt), largest_(largest) {
  currentWatch = this;
  halvo::memory_manager().setHooks(onAllocate, onRelease);
}

AllocationWatch::~AllocationWatch() {
  halvo::memory_manager().setHooks(replaced_.allocation, replaced_.release);
  currentWatch = nullptr;
}

bool AllocationWatch::onAllocate(uint64_t size) {
  if (!currentWatch) return true;
  // A refused request is counted too, but leaves the balance alone; with failAt 2 the third one
  // fails.
  if (currentWatch->allocations_++ == currentWatch->failAt_ || size > currentWatch->largest_) return false;
  currentWatch->balance_ += static_cast<int64_t>(size);
  currentWatch->peak_ = std::max(currentWatch->peak_, currentWatch->balance_);
  return true;
}

void AllocationWatch::onRelease(uint64_t size) {
  if (currentWatch) currentWatch->balance_ -= static_cast<int64_t>(size);
}

}  // namespace vorn::test
