#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include <halvo/memory.h>
#include <tsu/export.h>

namespace vorn {

/// Memory for objects that count no references and are never freed, such as the values that every process shares. A
/// holder that finds an object here may leave out its AddRef and Release, which would do nothing.
///
/// Only objects whose AddRef and Release do nothing belong here (ImplementsOwned, ImplementsStatic).
class VORN_API UncountedStore {
 public:
  static constexpr size_t kSize = size_t{1} << 20;

  /// Null once the store is full. Any thread.
  static void* allocate(size_t size, size_t alignment) noexcept;

  /// Whether `object` points into the store.
  static bool holds(const void* object) noexcept {
    return reinterpret_cast<uintptr_t>(object) - reinterpret_cast<uintptr_t>(bytes_) < kSize;
  }

 private:
  alignas(std::max_align_t) static std::byte bytes_[kSize];
};

/// A `T` made in the store, or with `new` once that is full. It is never destroyed.
template <class T, class... Args>
T& make_uncounted(Args&&... args) {
  if (void* place = UncountedStore::allocate(sizeof(T), alignof(T)))
    return *::new (place) T(std::forward<Args>(args)...);
  return *new T(std::forward<Args>(args)...);
}

/// Memory for a container of such objects that never grows and is never freed: from the store while it lasts, then
/// from `halvo`.
template <class T>
struct UncountedAllocator {
  using value_type = T;

  constexpr UncountedAllocator() noexcept = default;
  template <class U>
  constexpr UncountedAllocator(const UncountedAllocator<U>&) noexcept {}

  [[nodiscard]] T* allocate(size_t count) {
    if (void* place = UncountedStore::allocate(count * sizeof(T), alignof(T))) return static_cast<T*>(place);
    return halvo::Allocator<T>().allocate(count);
  }
  void deallocate(T* block, size_t count) noexcept {
    if (!UncountedStore::holds(block)) halvo::Allocator<T>().deallocate(block, count);
  }

  template <class U>
  constexpr bool operator==(const UncountedAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace vorn
