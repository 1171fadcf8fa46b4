#pragma once

#include <cstddef>
#include <span>

#include <halvo/export.h>

namespace halvo {

/// Hands out blocks of one size. Any thread may use a pool; each keeps a few spare blocks for itself. The memory hooks
/// see a block from `alloc` to `free`.
class HALVO_API BufferPool {
 public:
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;

  size_t blockSize() const noexcept { return blockSize_; }

  /// A block with arbitrary contents. Throws `std::bad_alloc`.
  [[nodiscard]] void* alloc();

  /// Takes back a block of this pool. Null is allowed.
  void free(void* block) noexcept;

 private:
  friend HALVO_API std::span<BufferPool> buffer_pools() noexcept;
  constexpr BufferPool(size_t index, size_t blockSize) : index_(index), blockSize_(blockSize) {}

  const size_t index_;
  const size_t blockSize_;
};

/// The pools of 8192, 16384, 32768 and 262144 bytes, in that order.
HALVO_API std::span<BufferPool> buffer_pools() noexcept;

/// The pool whose blocks have exactly this size, or null.
HALVO_API BufferPool* find_buffer_pool(size_t blockSize) noexcept;

/// Owns one block of the pool for `Size` bytes.
template <size_t Size>
class PooledBlock {
 public:
  PooledBlock() = default;
  PooledBlock(const PooledBlock&) = delete;
  PooledBlock& operator=(const PooledBlock&) = delete;
  ~PooledBlock() { find_buffer_pool(Size)->free(bytes_); }

  char* get() const noexcept { return bytes_; }

 private:
  char* const bytes_ = static_cast<char*>(find_buffer_pool(Size)->alloc());
};

}  // namespace halvo
