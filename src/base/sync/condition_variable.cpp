/*
 * Lets threads sleep with the mutex released until they are notified. A wait may return early, so
 * callers test their condition again in a loop.
 */
#include <vorn/base/sync/condition_variable.h>

#include "platform/threads/futex.h"

namespace vorn {

void ConditionVariable::wait(bool shared, uint32_t& attempt, uint32_t milliseconds) noexcept {
  if (halvo::use_mutex_monitor()) {
    shared ? mutex_.unlockShared() : mutex_.unlock();
    back_off(attempt);
    shared ? mutex_.lockShared() : mutex_.lock();
    return;
  }

  ++attempt;
  ++sleepers_;
  // Read before unlocking: a notification that comes between the unlock and the sleep changes the
  // word, and futex_wait then returns at once.
  const uint32_t seen = notifications_;
  shared ? RWMutex::unlockShared(&mutex_, nullptr) : RWMutex::unlock(&mutex_, nullptr);
  platform::futex_wait(notifications_, seen, platform::Deadline::after(milliseconds));
  --sleepers_;
  shared ? RWMutex::lockShared(&mutex_, nullptr) : RWMutex::lock(&mutex_, nullptr);
}

void ConditionVariable::notifyAll() noexcept {
  if (sleepers_ == 0) return;
  ++notifications_;
  platform::futex_wake_all(&notifications_);
}

}  // namespace vorn
