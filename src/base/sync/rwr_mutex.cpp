/*
 * A reader-writer lock that a thread may take again in either mode. Its state lies in counters
 * guarded by mutex_, which is held just long enough to test and change them; threads that can't
 * enter wait on released_. Each thread's own reader count is kept in a TLS slot.
 */
#include <vorn/base/sync/rwr_mutex.h>

#include "platform/threads/thread.h"

namespace vorn {

RWRMutex::RWRMutex() : threadReaders_(std::make_unique<platform::TlsSlot>()) {}

RWRMutex::~RWRMutex() = default;

void RWRMutex::lock() noexcept {
  const uint64_t self = platform::thread_id();
  const uint32_t ownReaders = getThreadReaders();
  const ExclusiveLock lock(mutex_);
  // From here on, threads without a reader lock are held back, so a stream of new readers can't
  // starve the writer.
  ++waitingWriters_;
  for (uint32_t attempt = 0; !canGrantWriteAccess(self, ownReaders);) {
    released_.wait(false, attempt, ConditionVariable::kNoTimeout);
  }
  --waitingWriters_;
  ++writerDepth_;
  writer_ = self;
}

void RWRMutex::unlock() noexcept {
  const ExclusiveLock lock(mutex_);
  if (--writerDepth_ > 0) return;
  writer_ = 0;
  released_.notifyAll();
}

void RWRMutex::lockShared() noexcept {
  const uint64_t self = platform::thread_id();
  const uint32_t ownReaders = getThreadReaders();
  const SharedLock lock(mutex_);
  for (uint32_t attempt = 0; !canGrantReadAccess(self, ownReaders);) {
    released_.wait(true, attempt, ConditionVariable::kNoTimeout);
  }
  ++readers_;
  setThreadReaders(ownReaders + 1);
}

void RWRMutex::unlockShared() noexcept {
  const SharedLock lock(mutex_);
  --readers_;
  setThreadReaders(getThreadReaders() - 1);
  // Notifies at every release, not just at 0, because a writer may be waiting for the count to
  // fall to its own reader locks.
  released_.notifyAll();
}

bool RWRMutex::canGrantReadAccess(uint64_t thread, uint32_t ownReaders) const noexcept {
  if (writer_ != 0) return writer_ == thread;
  // A thread that already reads must get in past a waiting writer, or each would wait for the
  // other.
  return ownReaders > 0 || waitingWriters_ == 0;
}

bool RWRMutex::canGrantWriteAccess(uint64_t thread, uint32_t ownReaders) const noexcept {
  // With 3 reader locks, 2 of them its own, a thread waits until the third is released.
  return readers_ == ownReaders && (writer_ == 0 || writer_ == thread);
}

uint32_t RWRMutex::getThreadReaders() const noexcept { return static_cast<uint32_t>(threadReaders_->get()); }

void RWRMutex::setThreadReaders(uint32_t count) noexcept { threadReaders_->set(count); }

}  // namespace vorn
