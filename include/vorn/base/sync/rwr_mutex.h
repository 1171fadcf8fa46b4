#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <tsu/export.h>
#include <vorn/base/sync/condition_variable.h>
#include <vorn/base/sync/mutex.h>

namespace vorn {

namespace platform {
class TlsSlot;
}

/// A reader-writer lock that is recursive in both modes. The writer may take shared holds, and a reader becomes the
/// writer once every shared hold is its own; two readers that both try this wait for ever. A waiting writer keeps out
/// the readers that hold nothing yet.
///
/// Each object takes one of the system's thread-local slots, and the process ends when none is left.
class VORN_API RWRMutex {
 public:
  RWRMutex();
  ~RWRMutex();

  void lock() noexcept;
  void unlock() noexcept;
  void lockShared() noexcept;
  void unlockShared() noexcept;

 private:
  bool canGrantReadAccess(uint64_t thread, uint32_t ownReaders) const noexcept;
  bool canGrantWriteAccess(uint64_t thread, uint32_t ownReaders) const noexcept;
  uint32_t getThreadReaders() const noexcept;
  void setThreadReaders(uint32_t count) noexcept;

  RWMutex mutex_;
  ConditionVariable released_{mutex_};
  std::unique_ptr<platform::TlsSlot> threadReaders_;
  std::atomic<uint32_t> readers_ = 0;  ///< Readers change it while they share mutex_.
  uint64_t writer_ = 0;
  uint32_t writerDepth_ = 0;
  uint32_t waitingWriters_ = 0;
};

}  // namespace vorn
