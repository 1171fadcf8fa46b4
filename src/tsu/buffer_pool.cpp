/*
 * Lends out buffers of one size and serves the block returned last first. Each lent buffer names
 * the pool as its allocator, so freeing it brings the block back and calls those who found the
 * pool empty.
 */
#include <tsu/buffer_pool.h>

namespace tsu {

std::string BufferPoolError::defaultDescription() const { return "Buffer pool error"; }

// Delegating makes the destructor run when one of the first buffers can't be made.
BufferPool::BufferPool(size_t bufferSize, size_t count, bool growable) : BufferPool(bufferSize, growable) {
  while (created_ < count) createBuffer();
}

// Releases just the blocks on the free list, so lent buffers must be back before the pool goes.
BufferPool::~BufferPool() {
  for (char* data : free_) memory_.deallocate(data, bufferSize_);
}

// `onEmpty` runs within this call. `onAvailable` is kept for the next `free` and promises no
// buffer: the waiter must acquire again and may find the pool empty.
void BufferPool::acquire(Buffer& out, Callback onAvailable, const Callback& onEmpty) {
  char* const data = takeOrWait(std::move(onAvailable));
  if (!data && onEmpty) onEmpty();
  out = data ? Buffer(this, data, bufferSize_) : Buffer();
}

void BufferPool::free(Buffer& buffer) noexcept {
  std::vector<Callback> waiters;
  {
    const std::lock_guard lock(mutex_);
    free_.push_back(buffer.detach());
    waiters.swap(waiters_);
  }
  // Runs outside the lock, so that a callback can call `acquire`. It must not throw, as this
  // function is noexcept.
  for (const Callback& waiter : waiters) waiter();
}

uint64_t BufferPool::acquiredCount() const {
  const std::lock_guard lock(mutex_);
  return acquired_;
}

uint64_t BufferPool::createdCount() const {
  const std::lock_guard lock(mutex_);
  return created_;
}

void BufferPool::createBuffer() {
  // With room for every buffer ever made, giving one back never allocates.
  if (free_.capacity() == created_) free_.reserve(2 * created_ + 1);
  free_.push_back(memory_.allocate(bufferSize_));
  ++created_;
}

char* BufferPool::takeOrWait(Callback onAvailable) {
  const std::lock_guard lock(mutex_);
  if (free_.empty() && growable_) createBuffer();
  if (free_.empty()) {
    if (onAvailable) waiters_.push_back(std::move(onAvailable));
    return nullptr;
  }
  // Counts every hand-out and is not lowered on return.
  ++acquired_;
  char* const data = free_.back();
  free_.pop_back();
  return data;
}

void BufferPoolRef::acquire(Buffer& out, BufferPool::Callback onAvailable, const BufferPool::Callback& onEmpty) const {
  if (!pool_) throw BufferPoolError(located_message("tsu/bufferpool", "Attempt to access uninitialized buffer pool"));
  pool_->acquire(out, std::move(onAvailable), onEmpty);
}

}  // namespace tsu
