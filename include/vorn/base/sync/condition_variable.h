#pragma once

#include <atomic>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/sync/mutex.h>

namespace vorn {

/// Lets the holders of an RWMutex, which must outlive it, wait for a change of what the mutex guards.
///
///     const ExclusiveLock lock(mutex);
///     for (uint32_t attempt = 0; !ready;) changed.wait(false, attempt, ConditionVariable::kNoTimeout);
class VORN_API ConditionVariable {
 public:
  static constexpr uint32_t kNoTimeout = UINT32_MAX;

  explicit ConditionVariable(RWMutex& mutex) noexcept : mutex_(mutex) {}
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  /// Gives up the caller's hold, shared or exclusive, sleeps, and takes the same hold again. A notification, the
  /// time-out and a return without cause all look alike, so the caller tests its condition again. `attempt` starts at
  /// 0 for each awaited condition and grows by 1 with each call.
  ///
  /// While the memory manager observes mutexes, the sleep is one back_off step instead.
  void wait(bool shared, uint32_t& attempt, uint32_t milliseconds) noexcept;

  void notifyAll() noexcept;

 private:
  RWMutex& mutex_;
  std::atomic<uint32_t> notifications_ = 0;
  std::atomic<uint32_t> sleepers_ = 0;
};

}  // namespace vorn
