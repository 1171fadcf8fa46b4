/*
 * Enters a thread object into its root, makes it the current one while its work runs, and leaves
 * again however the work ends.
 */
#include <vorn/base/scope_exit.h>
#include <vorn/threads/attached_thread.h>

#include "platform/threads/event.h"

namespace vorn {

void AttachedThread::doStart() {
  {
    const ExclusiveLock lock(mutex_);
    if (state_ != kNew) return;
    if (!enter(root_)) {
      refuse();
      return;
    }
  }

  State outcome = kEndedEarly;
  // Declared before the ThreadAttach, so it runs after the slots are restored; it reads outcome by
  // reference, and kEndedEarly stands if runAndCatch throws.
  const ScopeExit ending([&] { leave(outcome); });
  const ThreadAttach current(this, process_);
  outcome = runAndCatch();
}

// Only kNew obliges the caller to detach. kRunning marks a nested call and kEndedEarly a refusal.
Thread::State CallingThread::attach() {
  const ExclusiveLock lock(mutex_);
  if (state_ == kRunning) return kRunning;

  // Lowered first: the process may wait on the semaphore from the moment that it knows the thread.
  finished_.eventHandle()->reset();
  if (enter(root_)) return kNew;
  interrupted_ = true;
  leave(kNew);
  return kEndedEarly;
}

void CallingThread::detach() noexcept {
  if (!isAlive()) return;
  leave(kNew);
}

void CallingThread::call(const std::function<void()>& function) {
  const SharedPtr<Thread> self = this;
  if (attach() != kNew) {
    function();
    return;
  }
  const ScopeExit ending([this] { detach(); });
  const ThreadAttach current(this, process_);
  function();
}

}  // namespace vorn
