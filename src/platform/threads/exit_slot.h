#pragma once

#include <cstdint>

namespace vorn::platform {

/// A pointer of which every thread has its own copy, null at first, and which is cleaned up when the thread ends. A
/// slot is never freed, so modules can share it by its index.
class ExitSlot {
 public:
  /// The index of a new slot, never 0. A thread that ends with a pointer in it finds the slot emptied and passes the
  /// pointer to `cleanUp`. Throws `std::system_error` when the system has no slot left.
  static uint32_t allocate(void (*cleanUp)(void*));

  explicit ExitSlot(uint32_t index) noexcept : key_(index - 1) {}

  void* get() const noexcept;
  /// Throws `std::bad_alloc` when the thread's table can't grow; storing null never fails.
  void set(void* value) const;

 private:
  uint32_t key_;
};

}  // namespace vorn::platform
