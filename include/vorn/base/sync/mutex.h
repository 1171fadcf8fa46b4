#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <halvo/monitors.h>
#include <tsu/export.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/sync/lock_guards.h>

// None of these locks checks that a caller holds what it releases, and none may be destroyed while it is held or
// awaited. A thread-suspend monitor, where one is given, is borrowed and hears only of acquisitions that must wait.

namespace vorn {

/// One step of a spinning wait, which grows with `attempt` from a processor pause to a sleep of 10 ms. Start the
/// counter at 0; each call adds 1.
VORN_API void back_off(uint32_t& attempt) noexcept;

struct VORN_API IMutex : IUnknown {
  static constexpr GUID kIid = "dc58ccb0-0f6b-11d4-9853-008048da1252"_guid;

  virtual void lock() = 0;
  virtual void unlock() = 0;
};

/// An exclusive lock that its owner thread may take again.
class VORN_API IMutexImpl final : public ImplementsOwned<IMutexImpl, IMutex> {
 public:
  constexpr IMutexImpl() noexcept = default;
  constexpr explicit IMutexImpl(halvo::IThreadSuspendMonitor* monitor) noexcept : monitor_(monitor) {}

  void lock() noexcept override;
  void unlock() noexcept override;

 private:
  halvo::IThreadSuspendMonitor* monitor_ = nullptr;
  std::atomic<uint64_t> owner_ = 0;
  std::atomic<uint32_t> word_ = 0;
  uint32_t depth_ = 0;
};

/// The usual reader-writer lock. It is not recursive in either mode, and a waiting writer keeps new readers out. A
/// shared hold may be released by another thread than the one that took it.
///
/// Each operation is the static function of the same name. It passes through a mutex monitor of the memory manager
/// if that observes mutexes.
class VORN_API RWMutex {
 public:
  static constexpr int32_t WAFLAG = 1;   ///< Set in the lock word while a writer holds it.
  static constexpr int32_t RC_INCR = 2;  ///< Added to the lock word by each reader.

  RWMutex() : RWMutex(nullptr) {}
  explicit RWMutex(halvo::IThreadSuspendMonitor* monitor);
  RWMutex(const RWMutex&) = delete;
  RWMutex& operator=(const RWMutex&) = delete;

  void lock() noexcept { perform(&halvo::IMutexMonitor::lock, &RWMutex::lock); }
  void unlock() noexcept { perform(&halvo::IMutexMonitor::unlock, &RWMutex::unlock); }
  void lockShared() noexcept { perform(&halvo::IMutexMonitor::lockShared, &RWMutex::lockShared); }
  void unlockShared() noexcept { perform(&halvo::IMutexMonitor::unlockShared, &RWMutex::unlockShared); }

  /// The operations themselves. `mutex` is an RWMutex; `monitor` may be null.
  static void lock(void* mutex, halvo::IThreadSuspendMonitor* monitor) noexcept;
  static void unlock(void* mutex, halvo::IThreadSuspendMonitor* monitor) noexcept;
  static void lockShared(void* mutex, halvo::IThreadSuspendMonitor* monitor) noexcept;
  static void unlockShared(void* mutex, halvo::IThreadSuspendMonitor* monitor) noexcept;

 private:
  void perform(auto monitorMember, halvo::IMutexMonitor::Operation operation) noexcept {
    if (isObserved_) [[unlikely]] {
      (*monitor_.*monitorMember)(this, operation);
    } else {
      operation(this, suspendMonitor_);
    }
  }

  std::unique_ptr<halvo::IMutexMonitor> monitor_;
  halvo::IThreadSuspendMonitor* const suspendMonitor_;
  std::atomic<uint32_t> word_ = 0;
  const bool isObserved_ = halvo::use_mutex_monitor();
};

using RWMutexWriteGuard = ExclusiveLock<RWMutex>;

struct VORN_API IRWMutex : IUnknown {
  static constexpr GUID kIid = "94ef2119-35b1-4bfc-8926-1e7a3519db4a"_guid;

  virtual void acquireReaderLock() = 0;
  virtual void releaseReaderLock() = 0;
  virtual void acquireWriterLock() = 0;
  virtual void releaseWriterLock() = 0;

  /// The same operations under the names that the scope guards use.
  void lockShared() { acquireReaderLock(); }
  void unlockShared() { releaseReaderLock(); }
  void lock() { acquireWriterLock(); }
  void unlock() { releaseWriterLock(); }
};

/// A reader-writer lock whose writer may take it again in either mode. Readers go before a waiting writer; a reader
/// must not ask for the writer lock.
class VORN_API IRWMutexSimpleImpl final : public ImplementsOwned<IRWMutexSimpleImpl, IRWMutex> {
 public:
  static constexpr int32_t WAFLAG = RWMutex::WAFLAG;
  static constexpr int32_t RC_INCR = RWMutex::RC_INCR;

  constexpr IRWMutexSimpleImpl() noexcept = default;
  constexpr explicit IRWMutexSimpleImpl(halvo::IThreadSuspendMonitor* monitor) noexcept : gate_(monitor) {}

  void acquireReaderLock() noexcept override;
  void releaseReaderLock() noexcept override;
  void acquireWriterLock() noexcept override;
  void releaseWriterLock() noexcept override;

 private:
  bool isWriter() const noexcept;
  void acquireReaderLock0() noexcept;
  void releaseReaderLock0() noexcept;
  void acquireWriterLock0() noexcept;
  void releaseWriterLock0() noexcept;

  IMutexImpl gate_;  ///< Held by the writer for its whole stay; everybody who finds it there queues on this.
  std::atomic<uint64_t> owner_ = 0;
  std::atomic<int32_t> word_ = 0;
  uint32_t depth_ = 0;
};

}  // namespace vorn
