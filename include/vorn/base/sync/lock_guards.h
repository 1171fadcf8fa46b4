#pragma once

#include <utility>

namespace vorn {

/// Holds any of the module's locks exclusively until the end of the scope: `const ExclusiveLock lock(mutex_);`
template <class Mutex>
class [[nodiscard]] ExclusiveLock {
 public:
  explicit ExclusiveLock(Mutex& mutex) : mutex_(&mutex) { mutex.lock(); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
  ~ExclusiveLock() { release(); }

  /// Unlocks early.
  void release() noexcept {
    if (mutex_) std::exchange(mutex_, nullptr)->unlock();
  }

 private:
  Mutex* mutex_;
};

/// Holds any of the module's reader-writer locks in shared mode until the end of the scope.
template <class Mutex>
class [[nodiscard]] SharedLock {
 public:
  explicit SharedLock(Mutex& mutex) : mutex_(&mutex) { mutex.lockShared(); }
  SharedLock(const SharedLock&) = delete;
  SharedLock& operator=(const SharedLock&) = delete;
  ~SharedLock() { release(); }

  /// Unlocks early.
  void release() noexcept {
    if (mutex_) std::exchange(mutex_, nullptr)->unlockShared();
  }

 private:
  Mutex* mutex_;
};

}  // namespace vorn
