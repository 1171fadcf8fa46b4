#pragma once

#include <halvo/export.h>

namespace halvo {

/// Is told when a thread may block and when it goes on, always in pairs.
struct HALVO_API IThreadSuspendMonitor {
  virtual void beforeSuspend() noexcept = 0;
  virtual void afterResume() noexcept = 0;

 protected:
  ~IThreadSuspendMonitor() = default;
};

/// The calling thread's monitor, or null.
HALVO_API IThreadSuspendMonitor* get_thread_suspend_monitor() noexcept;

/// Gives the calling thread a monitor (borrowed; null for none) and returns the one it had.
HALVO_API IThreadSuspendMonitor* set_thread_suspend_monitor(IThreadSuspendMonitor* monitor) noexcept;

/// Brackets a wait with the two calls of a monitor, if there is one.
class SuspendScope {
 public:
  explicit SuspendScope(IThreadSuspendMonitor* monitor = get_thread_suspend_monitor()) noexcept : monitor_(monitor) {
    if (monitor_) monitor_->beforeSuspend();
  }
  ~SuspendScope() {
    if (monitor_) monitor_->afterResume();
  }
  SuspendScope(const SuspendScope&) = delete;
  SuspendScope& operator=(const SuspendScope&) = delete;

 private:
  IThreadSuspendMonitor* const monitor_;
};

/// Stands between a mutex and its operations. Each member calls `operation` exactly once, which does the locking.
struct HALVO_API IMutexMonitor {
  using Operation = void (*)(void* mutex, IThreadSuspendMonitor* monitor);

  virtual ~IMutexMonitor() = default;
  virtual void lock(void* mutex, Operation operation) = 0;
  virtual void unlock(void* mutex, Operation operation) = 0;
  virtual void lockShared(void* mutex, Operation operation) = 0;
  virtual void unlockShared(void* mutex, Operation operation) = 0;
};

enum class MutexKind { ReaderWriter = 1 };

/// Whether mutex monitors observe their mutexes, so that no lock or wait may go round them. They only pass calls on
/// here, so it is false.
HALVO_API bool use_mutex_monitor() noexcept;

/// A monitor for `mutex` that hands `monitor` (borrowed, may be null) to each operation. Never null; the caller
/// deletes it.
[[nodiscard]] HALVO_API IMutexMonitor* create_mutex_monitor(void* mutex, IThreadSuspendMonitor* monitor,
                                                            MutexKind kind);

}  // namespace halvo
