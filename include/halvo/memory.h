#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include <halvo/export.h>

/// A block of `size` bytes, aligned for any standard type. Never null: throws `std::bad_alloc` when memory has run out
/// or the allocation hook refuses.
[[nodiscard, gnu::malloc, gnu::returns_nonnull]] HALVO_API void* halvo_new(size_t size);

/// As `halvo_new`, but gives null on failure.
[[nodiscard, gnu::malloc]] HALVO_API void* halvo_new_nothrow(size_t size) noexcept;

/// Frees a block, on any thread. Null is allowed.
HALVO_API void halvo_delete(void* block) noexcept;

/// As `halvo_delete`, for a caller that knows the size it asked for.
HALVO_API void halvo_delete_size(void* block, size_t size) noexcept;

namespace halvo {

/// Runs on the allocating thread before each allocation; false makes that allocation fail as out of memory.
using AllocationHook = bool (*)(uint64_t size);

/// Runs on the releasing thread, with the size that the block was allocated with. It also runs when the system has no
/// memory for a block that the allocation hook allowed.
using ReleaseHook = void (*)(uint64_t size);

struct MemoryHooks {
  AllocationHook allocation = nullptr;
  ReleaseHook release = nullptr;
};

class HALVO_API MemoryManager {
 public:
  /// Replaces the hooks for all threads; two nulls remove them. Hooks must not throw.
  void setHooks(AllocationHook allocation, ReleaseHook release) noexcept;
  MemoryHooks hooks() const noexcept;
};

class HALVO_API MemoryHeap {
 public:
  /// Says that the calling thread has finished a unit of work: the spare pool blocks that it keeps are given back.
  void endWorkUnit() noexcept;
};

HALVO_API MemoryManager& memory_manager() noexcept;
HALVO_API MemoryHeap& memory_heap() noexcept;

/// Base of a class whose objects `new` takes from the memory manager.
struct HALVO_API Allocated {
  static void* operator new(size_t size) { return halvo_new(size); }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return halvo_new_nothrow(size); }
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void* block) noexcept { halvo_delete(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { halvo_delete(block); }
  static void operator delete(void*, void*) noexcept {}
};

/// The standard allocator over the memory manager, for containers that grow with a caller's data.
template <class T>
struct Allocator {
  using value_type = T;

  constexpr Allocator() noexcept = default;
  template <class U>
  constexpr Allocator(const Allocator<U>&) noexcept {}

  [[nodiscard]] T* allocate(size_t count) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();  // NOLINT(bugprone-sizeof-expression)
    return static_cast<T*>(halvo_new(count * sizeof(T)));                 // NOLINT(bugprone-sizeof-expression)
  }
  void deallocate(T* block, size_t) noexcept { halvo_delete(block); }

  template <class U>
  constexpr bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace halvo
