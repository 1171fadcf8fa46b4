#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include <tsu/errors.h>
#include <tsu/export.h>

namespace tsu {

class VORN_API BufferError : public ErrorBase {
 public:
  using ErrorBase::ErrorBase;
  std::string defaultDescription() const override;
};

/// Raised by an operation that an allocator has left out.
class VORN_API AbstractMethodCalled : public ErrorBase {
 public:
  using ErrorBase::ErrorBase;
  std::string defaultDescription() const override;
};

class Buffer;

/// Makes buffers and takes their memory back. An operation that is not overridden raises AbstractMethodCalled.
class VORN_API BufferAllocatorBase {
 public:
  /// Takes the memory back and leaves the handle empty.
  virtual void free(Buffer& buffer) noexcept = 0;
  virtual void allocate(Buffer& out, size_t capacity);
  /// For allocators that have a buffer size of their own.
  virtual void allocateDefault(Buffer& out);
  /// Moves the content to memory of that capacity, unless the buffer has as much already.
  virtual void grow(Buffer& buffer, size_t capacity);
  virtual bool canGrow() const noexcept { return false; }

 protected:
  ~BufferAllocatorBase() = default;
};

/// Owns a block of bytes, the first `size()` of which are its content, and gives it back to the allocator that made it.
class VORN_API Buffer {
 public:
  /// The size of a buffer that has been given none yet: it has no content.
  static constexpr size_t UNSET = ~size_t{0};
  /// The size of a read-only buffer, all of which is content.
  static constexpr size_t IMMUTABLE = UNSET - 1;

  Buffer() noexcept = default;
  /// Without an allocator the memory is borrowed.
  Buffer(BufferAllocatorBase* allocator, char* data, size_t capacity, size_t size = UNSET) noexcept
      : state_{allocator, data, capacity, size} {}
  Buffer(Buffer&& other) noexcept : state_(std::exchange(other.state_, {})) {}
  Buffer& operator=(Buffer&& other) noexcept {
    Buffer taken(std::move(other));
    std::swap(state_, taken.state_);
    return *this;
  }
  ~Buffer() { reset(); }

  /// Whether it has memory.
  explicit operator bool() const noexcept { return state_.data != nullptr; }
  BufferAllocatorBase* allocator() const noexcept { return state_.allocator; }
  size_t capacity() const noexcept { return state_.capacity; }
  bool immutable() const noexcept { return state_.size == IMMUTABLE; }

  /// The length of the content.
  size_t size() const noexcept { return state_.size == UNSET ? 0 : immutable() ? state_.capacity : state_.size; }
  /// Raises BufferError for more than the capacity, and on an immutable buffer.
  void setSize(size_t size);

  const char* data() const noexcept { return state_.data; }
  /// Raises BufferError on an immutable buffer.
  char* data();

  /// Gives the memory back.
  void reset() noexcept {
    if (state_.allocator) state_.allocator->free(*this);
    state_ = {};
  }

  /// For allocators: empties the handle and returns its memory without giving it back.
  char* detach() noexcept { return std::exchange(state_, {}).data; }

 private:
  friend class BufferAllocator;

  struct State {
    BufferAllocatorBase* allocator = nullptr;
    char* data = nullptr;
    size_t capacity = 0;
    size_t size = UNSET;
  };

  State state_;
};

/// Raw bytes from the memory manager.
class VORN_API VirtualAlloc {
 public:
  virtual ~VirtualAlloc() = default;

  virtual char* allocate(size_t size);
  virtual void deallocate(char* data, size_t size) noexcept;

  static VirtualAlloc& instance();
};

/// Makes buffers of any size. Thread-safe.
class VORN_API BufferAllocator final : public BufferAllocatorBase {
 public:
  void free(Buffer& buffer) noexcept override;
  void allocate(Buffer& out, size_t capacity) override;
  void grow(Buffer& buffer, size_t capacity) override;
  bool canGrow() const noexcept override { return true; }

  static BufferAllocator& instance();

 private:
  VirtualAlloc& memory_ = VirtualAlloc::instance();
};

}  // namespace tsu
