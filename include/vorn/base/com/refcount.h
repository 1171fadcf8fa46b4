#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <halvo/memory.h>
#include <tsu/export.h>

namespace vorn {

// What destroyed objects leave behind, for whoever reads a crash dump.
inline constexpr int32_t kDestroyedCountMark = static_cast<int32_t>(0xC0000001);
inline constexpr uint64_t kFreedObjectMark = 0xFEFEFEFEFEFEFEFE;
inline constexpr uintptr_t kReleasedPointerMark = 0xFEEEFEEEFEEEFEEE;

/// A reference count that any thread may change. It starts at 0, also in a copy. Destroying one that is still
/// referenced stops the process.
class VORN_API AtomicCounter {
 public:
  constexpr AtomicCounter() noexcept = default;
  AtomicCounter(const AtomicCounter&) noexcept {}
  AtomicCounter& operator=(const AtomicCounter&) noexcept { return *this; }
  ~AtomicCounter() {
    if (const int32_t count = value(); count != 0 && count != kDestroyedCountMark) abortStillReferenced(count);
    markDestroyed();
  }

  int32_t increment() noexcept { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t decrement() noexcept { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int32_t value() const noexcept { return count_.load(std::memory_order_acquire); }

  /// Increments only a count that is above 0.
  [[nodiscard]] bool tryIncrement() noexcept {
    int32_t count = count_.load(std::memory_order_relaxed);
    while (count > 0 && !count_.compare_exchange_weak(count, count + 1, std::memory_order_relaxed)) {
    }
    return count > 0;
  }

  /// From here on, references taken and dropped by the owner's destructor cannot bring the count to 0 again.
  void markDestroyed() noexcept {
    // Volatile, or the store into an object about to die could be optimised away.
    static_cast<volatile std::atomic<int32_t>&>(count_).store(kDestroyedCountMark, std::memory_order_relaxed);
  }

 private:
  [[noreturn]] static void abortStillReferenced(int32_t count) noexcept;

  std::atomic<int32_t> count_ = 0;
};

/// Base of a class `T` that carries its own count and is held through `SharedPtr`. It never deletes by itself.
template <class T, class Counter = AtomicCounter>
class VORN_API Refcountable : public halvo::Allocated {
 public:
  /// Both return the new count.
  int32_t acquire() const noexcept { return count_.increment(); }
  int32_t release() const noexcept { return count_.decrement(); }

  int32_t refcount() const noexcept { return count_.value(); }

 private:
  mutable Counter count_;
};

/// The counting policy of a `Refcountable`.
template <class T>
struct IntrusiveRefcount {
  static void acquire(T* object) noexcept { counted(*object).acquire(); }
  static void release(T* object) noexcept {
    if (counted(*object).release() == 0) destroy(object);
  }

  template <class... Args>
  static T* create(Args&&... args) {
    return new T(std::forward<Args>(args)...);
  }

 private:
  // The count is reached through the base that holds it, so that `T` may have an `acquire` or `release` of its own.
  template <class Counted, class Counter>
  static const Refcountable<Counted, Counter>& counted(const Refcountable<Counted, Counter>& object) noexcept {
    return object;
  }

  [[gnu::noinline]] static void destroy(T* object) noexcept { delete object; }
};

/// The counting policy for any type: the count lies in front of the object, in the same block.
template <class T, class Counter = AtomicCounter>
struct ExtrinsicRefcount {
  static void acquire(T* object) noexcept { headerOf(object)->count.increment(); }
  static void release(T* object) noexcept {
    if (headerOf(object)->count.decrement() == 0) destroy(object);
  }

  template <class... Args>
  static T* create(Args&&... args) {
    static_assert(alignof(T) <= alignof(Header));
    auto* header = new (halvo_new(sizeof(Header) + sizeof(T))) Header;
    try {
      return ::new (static_cast<void*>(header + 1)) T(std::forward<Args>(args)...);
    } catch (...) {
      halvo_delete(header);
      throw;
    }
  }

 private:
  struct alignas(std::max_align_t) Header {
    Counter count;
  };

  static Header* headerOf(const void* object) { return static_cast<Header*>(const_cast<void*>(object)) - 1; }

  [[gnu::noinline]] static void destroy(T* object) noexcept {
    Header* header = headerOf(object);
    object->~T();
    header->~Header();
    halvo_delete(header);
  }
};

/// Null, or one of the owners of an object; the last owner destroys it.
template <class T, class Policy = ExtrinsicRefcount<T>>
class CountedPtr {
  static constexpr bool kIntrusive = std::same_as<Policy, IntrusiveRefcount<T>>;

 public:
  constexpr CountedPtr() noexcept = default;
  constexpr CountedPtr(std::nullptr_t) noexcept {}

  /// Adds an owner. With an extrinsic count, `object` must come from `make`.
  explicit(!kIntrusive) CountedPtr(T* object) noexcept : object_(object) {
    if (object_) Policy::acquire(object_);
  }
  CountedPtr(const CountedPtr& other) noexcept : CountedPtr(other.object_) {}
  CountedPtr(CountedPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

  template <class U>
    requires kIntrusive && std::convertible_to<U*, T*>
  CountedPtr(const CountedPtr<U, IntrusiveRefcount<U>>& other) noexcept : CountedPtr(other.get()) {}

  ~CountedPtr() {
    reset();
    if constexpr (!kIntrusive) {
      const_cast<T* volatile&>(object_) = reinterpret_cast<T*>(kReleasedPointerMark);
    }
  }

  CountedPtr& operator=(CountedPtr other) noexcept {
    swap(other);
    return *this;
  }

  template <class... Args>
  [[nodiscard]] static CountedPtr make(Args&&... args) {
    return CountedPtr(Policy::create(std::forward<Args>(args)...));
  }

  void reset() noexcept {
    if (T* old = std::exchange(object_, nullptr)) Policy::release(old);
  }
  void swap(CountedPtr& other) noexcept { std::swap(object_, other.object_); }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  friend bool operator==(const CountedPtr& a, const CountedPtr& b) noexcept { return a.object_ == b.object_; }
  friend bool operator==(const CountedPtr& a, const T* b) noexcept { return a.object_ == b; }
  friend bool operator==(const CountedPtr& a, std::nullptr_t) noexcept { return !a.object_; }

 private:
  T* object_ = nullptr;
};

/// An owner of a `Refcountable`: `auto thread = SharedPtr<Worker>::make(arguments);`.
template <class T>
using SharedPtr = CountedPtr<T, IntrusiveRefcount<T>>;

}  // namespace vorn
