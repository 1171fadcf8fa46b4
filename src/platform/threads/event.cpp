#include "platform/threads/event.h"

#include <algorithm>

namespace vorn::platform {
namespace {

// The word of an automatic event holds two counts: sleeping waiters, and permits to pass. Raises can hand a permit to
// each waiter and leave one more for whoever comes next.
constexpr uint32_t kPermit = 1;
constexpr uint32_t kWaiter = 1 << 16;

constexpr uint32_t permits(uint32_t word) { return word % kWaiter; }

constexpr uint32_t waiters(uint32_t word) { return word / kWaiter; }

// The word of a manual event holds two flags and the number of raises, by which a waiter notices a raise that has
// been reset already.
constexpr uint32_t kRaised = 1;
constexpr uint32_t kAwaited = 2;
constexpr uint32_t kRaiseCount = 4;

/// Threads that hand work to each other usually answer sooner than the system could put one to sleep and wake it, so
/// a waiter spins first. That only delays a partner that has no processor of its own, so after each spin in vain a
/// thread goes without for twice as many waits.
class Spinner {
 public:
  void spinForPermit(const FutexWord& word) noexcept {
    if (waitsToSkip_ > 0) {
      --waitsToSkip_;
      return;
    }
    for (int spins = 0; spins < kSpins; ++spins) {
      processor_pause();
      if (permits(word.load(std::memory_order_relaxed)) > 0) {
        penalty_ = 0;
        return;
      }
    }
    waitsToSkip_ = penalty_;
    penalty_ = std::min(2 * penalty_ + 1, kLongestPenalty);
  }

 private:
  static constexpr int kSpins = 400;
  static constexpr int kLongestPenalty = 127;

  int waitsToSkip_ = 0;
  int penalty_ = 0;
};

constinit thread_local Spinner spinner;

}  // namespace

bool Event::wait(uint32_t milliseconds) noexcept {
  const Deadline deadline = Deadline::after(milliseconds);
  if (mode_ == Reset::Manual) return awaitRaise(deadline);
  if (milliseconds != 0 && permits(word_.load(std::memory_order_relaxed)) == 0) spinner.spinForPermit(word_);
  return takePermit(deadline);
}

bool Event::takePermit(Deadline deadline) noexcept {
  uint32_t word = word_ += kWaiter;
  for (bool expired = false;;) {
    if (permits(word) > 0) {
      if (word_.compare_exchange_weak(word, word - kWaiter - kPermit)) return true;
    } else if (expired) {
      if (word_.compare_exchange_weak(word, word - kWaiter)) return false;
    } else {
      expired = !futex_wait(word_, word, deadline, scope_);
      word = word_;
    }
  }
}

bool Event::awaitRaise(Deadline deadline) noexcept {
  uint32_t word = word_;
  const uint32_t raisesBefore = word / kRaiseCount;
  while ((word & kRaised) == 0 && word / kRaiseCount == raisesBefore) {
    if (!word_.compare_exchange_weak(word, word | kAwaited)) continue;
    if (!futex_wait(word_, word | kAwaited, deadline)) return false;
    word = word_;
  }
  return true;
}

void Event::raise() noexcept {
  // Once the word has changed, this object may be gone.
  FutexWord* const word = &word_;
  const FutexScope scope = scope_;
  uint32_t before = word->load(std::memory_order_relaxed);
  if (mode_ == Reset::Manual) {
    while (!word->compare_exchange_weak(before, ((before + kRaiseCount) | kRaised) & ~kAwaited)) {
    }
    if ((before & kAwaited) != 0) futex_wake_all(word);
  } else {
    while (!word->compare_exchange_weak(before, permits(before) > waiters(before) ? before : before + kPermit)) {
    }
    if (waiters(before) > 0) futex_wake_one(word, scope);
  }
}

void Event::reset() noexcept { word_ &= ~kRaised; }

}  // namespace vorn::platform
