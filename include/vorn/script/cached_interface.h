#pragma once

#include <atomic>
#include <cstdint>

#include <vorn/base/com/interface_ptr.h>

namespace vorn::detail {

/// The pointer from an object to its type or its definition, which threads may race to fill.
///
/// An object that counts no references (it answers IBundleDisposal) is never released. A process ends those in no
/// particular order, so it may be gone before the holder is.
template <class I>
class CachedInterface {
 public:
  CachedInterface() = default;
  CachedInterface(const CachedInterface& other) noexcept : word_(other.share()) {}
  CachedInterface(CachedInterface&& other) noexcept : word_(other.word_.exchange(0)) {}
  ~CachedInterface() { release(word_.load(std::memory_order_relaxed)); }

  CachedInterface& operator=(CachedInterface other) noexcept {
    release(word_.exchange(other.word_.exchange(0)));
    return *this;
  }

  I* get() const noexcept { return pointer(word_.load(std::memory_order_acquire)); }

  void reset(I* object) { release(word_.exchange(hold(object))); }

  /// Fills an empty pointer, which no other thread sees yet, with an object that counts no references.
  void borrow(I* object) noexcept { word_.store(reinterpret_cast<uintptr_t>(object), std::memory_order_relaxed); }

  /// Keeps `object` unless another thread was first, and returns the one that is kept.
  I* publish(I* object) {
    const uintptr_t own = hold(object);
    uintptr_t present = 0;
    if (word_.compare_exchange_strong(present, own)) return object;
    release(own);
    return pointer(present);
  }

 private:
  static constexpr uintptr_t kCounted = 1;

  static I* pointer(uintptr_t word) noexcept { return reinterpret_cast<I*>(word & ~kCounted); }

  static uintptr_t count(I* object) noexcept {
    return reinterpret_cast<uintptr_t>(InterfacePtr<I>(object).detach()) | kCounted;
  }

  static uintptr_t hold(I* object) {
    return !object || query<IBundleDisposal>(object) ? reinterpret_cast<uintptr_t>(object) : count(object);
  }

  static void release(uintptr_t word) noexcept {
    if (word & kCounted) static_cast<void>(InterfacePtr<I>::adopt(pointer(word)));
  }

  uintptr_t share() const noexcept {
    const uintptr_t word = word_.load(std::memory_order_acquire);
    return word & kCounted ? count(pointer(word)) : word;
  }

  std::atomic<uintptr_t> word_ = 0;
};

}  // namespace vorn::detail
