/*
 * Reads and writes a file through a view in memory, and falls back to the DiskHandle's own calls
 * where there is none. A writable view has spare room, so size_ holds the true length and the
 * destructor cuts the file to it. Writing and setEOF() first grow the view if needed, then zero
 * stale bytes up to the position. Growing can lose the view, so both test isMapped() again
 * afterwards.
 */
#include "files/disk/memory_mapped_file_object.h"

#include <algorithm>
#include <array>

#include <vorn/base/io/open_mode.h>
#include <vorn/errors/file_exception.h>
#include <vorn/threads/resource_control.h>

#include "platform/system_error.h"

namespace vorn {
namespace {

/// Room for a tenth more, so that a growing file is seldom mapped anew.
uint64_t capacity_for(uint64_t size) {
  constexpr uint64_t kStep = 65536;
  // The result is always a multiple of kStep above `size`: 0 gives 65536, and 100000 gives 131072.
  return (size + kStep + size / 10) / kStep * kStep;
}

}  // namespace

MemoryMappedFileObject::MemoryMappedFileObject(const URL& url, int32_t mode) {
  constexpr const char16_t* kOperation = u"MemoryMappedFileObject::open";
  constexpr int32_t kRefused = kOpenReadWrite | kOpenKeep;
  // Refused only if all these bits are set together.
  if ((mode & kRefused) == kRefused) throw_wrong_parameter(url, kOperation, u"mode");
  handle_.open(url, mode, kOperation);
  map();
}

MemoryMappedFileObject::~MemoryMappedFileObject() {
  // Without a view the file already has its real length. A destructor has no way to report the
  // error, so it is dropped.
  if (isMapped() && handle_.has(kOpenWrite)) static_cast<void>(handle_.file().resize(size_));
}

void MemoryMappedFileObject::map() {
  platform::FileStatus status;
  handle_.check(handle_.file().status(status));
  size_ = status.size;
  staleEnd_ = 0;
  const bool writable = handle_.has(kOpenWrite);
  const uint64_t capacity = writable ? capacity_for(size_) : size_;
  // An empty file opened for reading only has capacity 0 and stays unmapped, while a writable one
  // gets a first step of room.
  const bool mappable = handle_.has(kOpenRead) && status.kind == platform::FileKind::Regular && capacity != 0;
  if (mappable && view_.map(handle_.file(), capacity, writable) == 0) return;
  // With no view the handle's own position counts from now on, so it takes over the one kept here.
  handle_.seek(static_cast<int64_t>(position_), SeekOrigin::Begin);
}

void MemoryMappedFileObject::grow(uint64_t size) {
  // Cutting first drops what an earlier setEOF() left in the view, so that the gap reads as zeros.
  handle_.check(handle_.file().resize(size_));
  view_.unmap();
  const platform::ErrorCode error = handle_.file().resize(size);
  // Reads size_ back from the disk, so it becomes `size` if the resize worked. The error is
  // checked only afterwards, so that a failure leaves the old content usable again.
  map();
  handle_.check(error);
}

void MemoryMappedFileObject::extendToPosition() {
  static constexpr std::array<std::byte, 4096> kZeros{};
  const uint64_t end = std::min(position_, staleEnd_);
  // Only bytes that setEOF() cut off need zeros. With size_ 100, staleEnd_ 5000 and the position
  // at 9000, this writes 4096 and then 804 bytes, and size_ becomes 9000.
  for (uint64_t offset = size_; offset < end; offset += kZeros.size()) {
    handle_.check(view_.write(offset, kZeros.data(), std::min<uint64_t>(kZeros.size(), end - offset)));
  }
  size_ = std::max(size_, position_);
}

size_t MemoryMappedFileObject::read(void* buffer, size_t count) {
  handle_.require(kOpenRead, u"MemoryMappedFileObject::read");
  if (!isMapped()) return handle_.read(buffer, count);
  // Also keeps the subtraction below from wrapping, since a seek may go past the end.
  if (position_ >= size_) return 0;
  const size_t done = std::min<uint64_t>(count, size_ - position_);
  handle_.check(view_.read(position_, buffer, done));
  position_ += done;
  on_read(done);
  return done;
}

void MemoryMappedFileObject::write(const void* buffer, size_t count) {
  handle_.require(kOpenWrite, u"MemoryMappedFileObject::write");
  if (isMapped() && position_ + count > view_.size()) grow(position_ + count);
  if (!isMapped()) return handle_.write(buffer, count);
  extendToPosition();
  handle_.check(view_.write(position_, buffer, count));
  position_ += count;
  size_ = std::max(size_, position_);
  on_write(count);
}

uint64_t MemoryMappedFileObject::seek(int64_t offset, SeekOrigin origin) {
  if (!isMapped()) return handle_.seek(offset, origin);
  const uint64_t from = origin == SeekOrigin::Current ? position_ : origin == SeekOrigin::End ? size_ : 0;
  const uint64_t target = from + static_cast<uint64_t>(offset);
  // A target below zero wraps to a huge value: position 10 with offset -20 lands above INT64_MAX.
  // The sign of the offset then tells which error it is.
  if (target > INT64_MAX) handle_.check(offset < 0 ? platform::kErrorNegativeSeek : platform::kErrorInvalidParameter);
  return position_ = target;
}

uint64_t MemoryMappedFileObject::setEOF() {
  handle_.require(kOpenWrite, u"MemoryMappedFileObject::setEOF");
  if (isMapped() && position_ > view_.size()) grow(position_);
  if (!isMapped()) return handle_.setEOF();
  extendToPosition();
  // Must come before size_ shrinks: cutting 5000 bytes to 100 keeps 5000 here, so that a later
  // extension knows what to zero.
  staleEnd_ = std::max(staleEnd_, size_);
  return size_ = position_;
}

void MemoryMappedFileObject::lock(uint64_t offset, uint64_t length) {
  if (handle_.has(kShareReadWrite)) handle_.lock(offset, length);
}

void MemoryMappedFileObject::unlock(uint64_t offset, uint64_t length) { handle_.tryUnlock(offset, length); }

bool MemoryMappedFileObject::tryLock(uint64_t offset, uint64_t length) {
  // Reports success without locking when the file isn't shared.
  return !handle_.has(kShareReadWrite) || handle_.tryLock(offset, length);
}

}  // namespace vorn
