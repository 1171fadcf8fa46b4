#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <tsu/buffer.h>

namespace tsu {

class VORN_API BufferPoolError : public ErrorBase {
 public:
  using ErrorBase::ErrorBase;
  std::string defaultDescription() const override;
};

/// Hands out buffers of one size, the one that came back last first. Thread-safe; it must outlive its buffers.
class VORN_API BufferPool final : public BufferAllocatorBase {
 public:
  using Callback = std::function<void()>;

  /// Starts with `count` buffers. A growable pool makes another whenever none is free.
  BufferPool(size_t bufferSize, size_t count, bool growable);
  ~BufferPool();

  /// When no buffer can be had, `out` becomes empty and `onEmpty` is called. Then `onAvailable`, which must not throw,
  /// is called once, by the next thread to give a buffer back. Both may use the pool.
  void acquire(Buffer& out, Callback onAvailable = {}, const Callback& onEmpty = {});

  void free(Buffer& buffer) noexcept override;
  void allocateDefault(Buffer& out) override { acquire(out); }

  size_t bufferSize() const noexcept { return bufferSize_; }
  /// How many buffers have been handed out, and how many made.
  uint64_t acquiredCount() const;
  uint64_t createdCount() const;

 private:
  BufferPool(size_t bufferSize, bool growable) : bufferSize_(bufferSize), growable_(growable) {}

  void createBuffer();
  char* takeOrWait(Callback onAvailable);

  VirtualAlloc& memory_ = VirtualAlloc::instance();
  const size_t bufferSize_;
  const bool growable_;
  mutable std::mutex mutex_;
  uint64_t acquired_ = 0;
  uint64_t created_ = 0;
  std::vector<char*> free_;
  std::vector<Callback> waiters_;
};

/// A borrowed pool, or none.
class VORN_API BufferPoolRef {
 public:
  BufferPoolRef(BufferPool* pool = nullptr) noexcept : pool_(pool) {}

  explicit operator bool() const noexcept { return pool_ != nullptr; }

  /// BufferPool::acquire; raises BufferPoolError when there is no pool.
  void acquire(Buffer& out, BufferPool::Callback onAvailable = {}, const BufferPool::Callback& onEmpty = {}) const;

 private:
  BufferPool* pool_;
};

}  // namespace tsu
