#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <tsu/export.h>
#include <tsu/unique_instance.h>

namespace tsu {

namespace detail {

/// Keeps idle objects of any one type: one for each thread, and a shared stack of the rest.
class VORN_API IdleObjects {
 public:
  using Object = std::unique_ptr<void, void (*)(void*)>;

  /// The caller owns the result; null when no object is idle.
  void* take();
  void put(Object object);

 private:
  std::mutex mutex_;
  std::vector<Object> shared_;
};

}  // namespace detail

/// Recycles objects that are expensive to make; there is one pool in the process for each type. Its `Init` is called
/// to prepare a new object; unique instances that `Init` takes when it is constructed outlive the pool. Thread-safe.
///
/// A thread keeps one released object for itself, which it gets back without a lock and destroys when it ends. The
/// others are shared, and the one released last is handed out first.
template <class T, class Init>
class ThreadCachedPool {
 public:
  static std::unique_ptr<T> acquire() {
    if (void* idle = shared().idle.take()) return std::unique_ptr<T>(static_cast<T*>(idle));
    auto object = std::make_unique<T>();
    shared().init(*object);
    return object;
  }

  /// Null is ignored.
  static void release(std::unique_ptr<T> object) {
    if (object) shared().idle.put({object.release(), [](void* idle) { delete static_cast<T*>(idle); }});
  }

 private:
  struct Shared {
    Init init;
    detail::IdleObjects idle;
  };

  static Shared& shared() { return *get_unique_instance<"TSU_THREAD_CACHED_POOL", Shared>(); }
};

}  // namespace tsu
