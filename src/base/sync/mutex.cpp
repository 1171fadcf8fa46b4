/*
 * Implements three locks and the staged waiting they share. IMutexImpl and RWMutex first try one
 * atomic step on their word, then spin through back_off, and at last sleep on a futex, leaving a
 * mark in the word that tells the unlocking thread to wake them. In IRWMutexSimpleImpl a writer
 * holds gate_ for its whole turn, and readers that meet it queue there. IMutexImpl and
 * IRWMutexSimpleImpl count depth_ so that their owner can lock again; RWMutex has no such count.
 */
#include <vorn/base/sync/mutex.h>

#include "platform/clock.h"
#include "platform/threads/futex.h"
#include "platform/threads/thread.h"

namespace vorn {
namespace {

using platform::FutexWord;
using std::memory_order_acquire;
using std::memory_order_relaxed;
using std::memory_order_release;

// The first attempt of each stage of back_off.
constexpr uint32_t kFirstLongPause = 10;
constexpr uint32_t kFirstYield = 20;
constexpr uint32_t kFirstShortSleep = 24;
constexpr uint32_t kFirstLongSleep = 26;

constexpr int kPausesInLongPause = 50;
constexpr uint32_t kShortSleepMilliseconds = 1;
constexpr uint32_t kLongSleepMilliseconds = 10;

// The states of an IMutexImpl.
constexpr uint32_t kFree = 0;
constexpr uint32_t kTaken = 1;
constexpr uint32_t kTakenAndAwaited = 2;

// The word of an RWMutex. kQueued says that threads may be asleep on it, and only a writer's unlock clears it. So
// without kWriter it means that a writer waits for the readers to leave, and new readers stay out.
constexpr uint32_t kWriter = RWMutex::WAFLAG;
constexpr uint32_t kReader = RWMutex::RC_INCR;
constexpr uint32_t kQueued = 1U << 31;

bool try_take(FutexWord& word, uint32_t holder) noexcept {
  uint32_t expected = 0;
  return word.compare_exchange_strong(expected, holder, memory_order_acquire, memory_order_relaxed);
}

// Spins for 20 attempts, then sleeps. From then on it takes the word as kTakenAndAwaited even if
// nobody else waits: it can't know of other sleepers, and kTaken would leave them without a wake.
// The price is at most a needless wake.
void wait_and_take(FutexWord& word, halvo::IThreadSuspendMonitor* monitor) noexcept {
  const halvo::SuspendScope suspended(monitor);
  for (uint32_t attempt = 0; attempt < kFirstYield;) {
    back_off(attempt);
    if (word.load(memory_order_relaxed) == kFree && try_take(word, kTaken)) return;
  }
  while (word.exchange(kTakenAndAwaited, memory_order_acquire) != kFree) platform::futex_wait(word, kTakenAndAwaited);
}

/// Adds `holder` to an RWMutex's word as soon as none of the `obstacles` bits is set.
[[gnu::noinline]] void wait_and_enter(FutexWord& word, uint32_t holder, uint32_t obstacles,
                                      halvo::IThreadSuspendMonitor* monitor) noexcept {
  const halvo::SuspendScope suspended(monitor);
  for (uint32_t attempt = 0;;) {
    uint32_t seen = word.load(memory_order_relaxed);
    if ((seen & obstacles) == 0) {
      // The addition keeps kQueued, so a writer that enters past sleepers still wakes them when it
      // unlocks.
      if (word.compare_exchange_weak(seen, seen + holder, memory_order_acquire, memory_order_relaxed)) return;
    } else if (attempt < kFirstYield) {
      back_off(attempt);
    } else if (word.compare_exchange_weak(seen, seen | kQueued, memory_order_relaxed)) {
      // The exchange set kQueued only if the obstacle was still there, and the futex sleeps only
      // while the word is unchanged, so an unlock in between isn't missed.
      platform::futex_wait(word, seen | kQueued);
    }
  }
}

void leave_as_reader(FutexWord& word) noexcept {
  // The last reader out wakes the queue but leaves kQueued set, which holds new readers back until
  // a writer has had its turn.
  if (word.fetch_sub(kReader, memory_order_release) == (kQueued | kReader)) [[unlikely]] {
    platform::futex_wake_all(&word);
  }
}

}  // namespace

// Attempts 0 to 9 pause once, 10 to 19 pause 50 times, 20 to 23 sleep for 0, 24 and 25 for 1 ms,
// and later ones for 10 ms.
void back_off(uint32_t& attempt) noexcept {
  if (attempt < kFirstLongPause) {
    platform::processor_pause();
  } else if (attempt < kFirstYield) {
    for (int i = 0; i < kPausesInLongPause; ++i) platform::processor_pause();
  } else if (attempt < kFirstShortSleep) {
    platform::clock().sleep(0);
  } else {
    platform::clock().sleep(attempt < kFirstLongSleep ? kShortSleepMilliseconds : kLongSleepMilliseconds);
  }
  ++attempt;
}

void IMutexImpl::lock() noexcept {
  const uint64_t self = platform::thread_id();
  // A relaxed load is enough, since only this thread ever stores its own ID here.
  if (owner_.load(memory_order_relaxed) != self) {
    if (!try_take(word_, kTaken)) wait_and_take(word_, monitor_);
    owner_.store(self, memory_order_relaxed);
  }
  ++depth_;
}

void IMutexImpl::unlock() noexcept {
  if (--depth_ > 0) return;
  // Cleared while the word is still taken; later, it could erase the next owner's ID.
  owner_.store(0, memory_order_relaxed);
  if (word_.exchange(kFree, memory_order_release) == kTakenAndAwaited) platform::futex_wake_one(&word_);
}

RWMutex::RWMutex(halvo::IThreadSuspendMonitor* monitor)
    : monitor_(halvo::create_mutex_monitor(this, monitor, halvo::MutexKind::ReaderWriter)), suspendMonitor_(monitor) {}

void RWMutex::lock(void* mutex, halvo::IThreadSuspendMonitor* monitor) noexcept {
  FutexWord& word = static_cast<RWMutex*>(mutex)->word_;
  if (!try_take(word, kWriter)) [[unlikely]] {
    wait_and_enter(word, kWriter, ~kQueued, monitor);
  }
}

void RWMutex::unlock(void* mutex, halvo::IThreadSuspendMonitor*) noexcept {
  FutexWord& word = static_cast<RWMutex*>(mutex)->word_;
  // Clears just these two bits, because a reader in lockShared may have added its count for a
  // moment and will subtract it again.
  if ((word.fetch_and(~(kWriter | kQueued), memory_order_release) & kQueued) != 0) [[unlikely]] {
    platform::futex_wake_all(&word);
  }
}

void RWMutex::lockShared(void* mutex, halvo::IThreadSuspendMonitor* monitor) noexcept {
  FutexWord& word = static_cast<RWMutex*>(mutex)->word_;
  if ((word.fetch_add(kReader, memory_order_acquire) & (kWriter | kQueued)) != 0) [[unlikely]] {
    // The brief count may have kept a writer out, so it is taken back with the wake that a real
    // reader would give.
    leave_as_reader(word);
    wait_and_enter(word, kReader, kWriter | kQueued, monitor);
  }
}

void RWMutex::unlockShared(void* mutex, halvo::IThreadSuspendMonitor*) noexcept {
  leave_as_reader(static_cast<RWMutex*>(mutex)->word_);
}

bool IRWMutexSimpleImpl::isWriter() const noexcept {
  const uint64_t owner = owner_.load(memory_order_relaxed);
  return owner != 0 && owner == platform::thread_id();
}

void IRWMutexSimpleImpl::acquireReaderLock() noexcept {
  if (!isWriter()) acquireReaderLock0();
}

// A writer's reader locks aren't counted, so they must be released before its writer lock is.
void IRWMutexSimpleImpl::releaseReaderLock() noexcept {
  if (!isWriter()) releaseReaderLock0();
}

void IRWMutexSimpleImpl::acquireWriterLock() noexcept {
  if (!isWriter()) {
    acquireWriterLock0();
    owner_.store(platform::thread_id(), memory_order_relaxed);
  }
  ++depth_;
}

void IRWMutexSimpleImpl::releaseWriterLock() noexcept {
  if (--depth_ > 0) return;
  owner_.store(0, memory_order_relaxed);
  releaseWriterLock0();
}

void IRWMutexSimpleImpl::acquireReaderLock0() noexcept {
  if ((word_.fetch_add(RC_INCR) & WAFLAG) == 0) return;
  // Left in place, the count would keep the next writer, who holds gate_, from ever finding the
  // word at 0.
  word_ -= RC_INCR;
  const ExclusiveLock behindWriter(gate_);
  // Holding gate_ means no writer can set WAFLAG here.
  word_ += RC_INCR;
}

void IRWMutexSimpleImpl::releaseReaderLock0() noexcept { word_ -= RC_INCR; }

void IRWMutexSimpleImpl::acquireWriterLock0() noexcept {
  gate_.lock();
  uint32_t attempt = 0;
  // A failed exchange overwrites expected, so it is set back to 0 each time. Until the flag is
  // set, new readers still get in.
  for (int32_t expected = 0; !word_.compare_exchange_strong(expected, WAFLAG); expected = 0) back_off(attempt);
}

void IRWMutexSimpleImpl::releaseWriterLock0() noexcept {
  word_ -= WAFLAG;
  gate_.unlock();
}

}  // namespace vorn
