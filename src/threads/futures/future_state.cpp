/*
 * Carries a future from Pending to one final outcome and tells its waiters and continuations. The
 * first successful complete stores the outcome under the mutex, wakes the waiters, takes the
 * continuations out and runs them after unlocking, so they may call the future again. A
 * continuation that is added later runs at once on the adding thread. Since a final outcome never
 * changes, get reads it without the lock after its wait.
 */
#include "threads/futures/future_state.h"

#include <chrono>
#include <utility>

#include <vorn/threads/thread_exception.h>

#include "platform/clock.h"

namespace vorn {
namespace {

void notify(IFutureContinuation& continuation, IFuture* future) {
  try {
    continuation.onComplete(future);
  } catch (const Exception&) {
    // One consumer's failure concerns neither the producer nor the other consumers.
  }
}

}  // namespace

IUnknown* FutureOutcome::get() const {
  if (status == FutureStatus::Succeeded) return result.get();
  if (status == FutureStatus::Failed) throw ThreadException(ThreadError::Execution, error.get());
  // Reached for any status but Succeeded and Failed, so callers must have seen a final status
  // first.
  throw ThreadException(ThreadError::Cancelled);
}

void Continuations::add(IFutureContinuation* continuation) {
  if (first_) {
    others_.emplace_back(continuation);
  } else {
    first_.reset(continuation);
  }
}

void Continuations::remove(IFutureContinuation* continuation) noexcept {
  if (first_ != continuation) {
    std::erase(others_, continuation);
  } else if (others_.empty()) {
    first_ = nullptr;
  } else {
    // The second moves up, since an empty first_ must mean that there are none at all: empty and
    // add look at nothing else.
    first_ = std::move(others_.front());
    others_.erase(others_.begin());
  }
}

void Continuations::run(IFuture* future) const {
  notify(*first_, future);
  for (const auto& continuation : others_) notify(*continuation, future);
}

bool FutureState::start() {
  const Access access(mutex_);
  if (outcome_.status != FutureStatus::Pending) return false;
  outcome_.status = FutureStatus::Running;
  return true;
}

bool FutureState::complete(IFuture* future, FutureOutcome outcome, FutureStatus earliest) {
  InterfacePtr<IFuture> alive;  // A continuation, or a waiter that wakes, may drop the last other reference.
  Continuations due;
  {
    const Access access(mutex_);
    // Relies on the order of FutureStatus: with earliest at Running (1), a future that is still
    // Pending (0) refuses the outcome.
    if (outcome_.isFinal() || outcome_.status < earliest) return false;
    outcome_ = std::move(outcome);
    completed_.notify_all();
    if (continuations_.empty()) return true;
    // Taken under the mutex, since a woken waiter can't go on, and drop its reference, before the
    // unlock.
    alive.reset(future);
    due = std::exchange(continuations_, {});
  }
  due.run(future);
  return true;
}

FutureStatus FutureState::status() {
  const Access access(mutex_);
  return outcome_.status;
}

bool FutureState::isFinal() {
  const Access access(mutex_);
  return outcome_.isFinal();
}

IExceptionObject* FutureState::error() {
  const std::lock_guard lock(mutex_);
  return outcome_.error.get();
}

IUnknown* FutureState::get() {
  {
    Access access(mutex_);
    completed_.wait(access.lock, [this] { return outcome_.isFinal(); });
  }
  return outcome_.get();
}

IUnknown* FutureState::get(uint32_t milliseconds) {
  const auto waitForOutcome = [&] {
    Access access(mutex_);
    if (outcome_.isFinal() || milliseconds == 0) return outcome_.isFinal();
    const std::chrono::milliseconds limit(platform::clock().waitLength(milliseconds));
    return completed_.wait_for(access.lock, limit, [this] { return outcome_.isFinal(); });
  };
  if (!waitForOutcome()) throw ThreadException(ThreadError::Timeout);
  return outcome_.get();
}

void FutureState::addContinuation(IFuture* future, IFutureContinuation* continuation) {
  if (!continuation) return;
  {
    const Access access(mutex_);
    if (!outcome_.isFinal()) return continuations_.add(continuation);
  }
  const InterfacePtr<IFuture> alive(future);
  continuation->onComplete(future);
}

void FutureState::removeContinuation(IFutureContinuation* continuation) {
  const InterfacePtr<IFutureContinuation> alive(continuation);  // So that it isn't destroyed under the mutex.
  const Access access(mutex_);
  // Has no effect on a continuation that complete has already taken out; that one may still be
  // called.
  continuations_.remove(continuation);
}

}  // namespace vorn
