#pragma once

#include <cstddef>
#include <cstdint>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>

// The interfaces of byte files: disk, memory and temporary files, windows, resources and filters.
//
// Failures raise FileException unless an operation says otherwise.

namespace vorn {

class Date;
class URL;

/// Where a seek offset counts from. What any other code does is up to each kind of file.
enum class SeekOrigin : uint32_t { Begin = 1, Current = 2, End = 4 };

/// Any code but Exclusive asks for a shared lock.
enum class LockKind : int32_t { Shared = 0, Exclusive = 1 };

/// A sequence of bytes, read and written at a current position.
struct IFile : IUnknown {
  static constexpr GUID kIid = "f85a2e9a-37ab-11d4-985a-008048da1252"_guid;

  /// The URL that the file was opened with; empty when it has none.
  virtual URL url() = 0;
  /// Reads up to `count` bytes. Only 0 means the end: a short count may come earlier (see read_fully).
  virtual size_t read(void* buffer, size_t count) = 0;
  /// Writes all `count` bytes; the file grows as needed.
  virtual void write(const void* buffer, size_t count) = 0;
  /// Hands buffered data to the level below.
  virtual void flush() = 0;
};

/// A file with random access.
struct IFileEx : IFile {
  using Base = IFile;
  static constexpr GUID kIid = "bc354e75-3c37-11d4-985c-008048da1252"_guid;

  /// Returns the new absolute position, which may lie past the end; a write there extends the file.
  virtual uint64_t seek(int64_t offset, SeekOrigin origin) = 0;
  /// Cuts or extends the file so that it ends at the current position, which is returned.
  virtual uint64_t setEOF() = 0;
};

/// A file with byte-range locks between handles and processes. No operation blocks.
///
/// Only the low 32 bits of a length count, and a length of 0 asks for no lock at all.
struct ILockableFile : IFileEx {
  using Base = IFileEx;
  static constexpr GUID kIid = "3a6c219a-45c3-11d4-985d-008048da1252"_guid;

  /// Locks the range exclusively; raises when it is locked already.
  virtual void lock(uint64_t offset, uint64_t length) = 0;
  /// Failures are ignored.
  virtual void unlock(uint64_t offset, uint64_t length) = 0;
  /// As lock(), but a conflict gives false.
  virtual bool tryLock(uint64_t offset, uint64_t length) = 0;
};

/// A lockable file that can wait for a lock.
struct ITimedLockFile : ILockableFile {
  using Base = ILockableFile;
  static constexpr GUID kIid = "cfdd08bd-4c6d-40ba-bd1d-98c5674172c3"_guid;

  /// Retries until the lock is granted (true) or the timeout has passed; a timeout of 0 makes one attempt.
  virtual bool lockWithTimeout(uint64_t offset, uint64_t length, LockKind kind, uint32_t timeoutMs,
                               uint32_t& waitedMs) = 0;
  /// Releases the range and says whether the system accepted that.
  virtual bool tryUnlock(uint64_t offset, uint64_t length) = 0;
};

/// A one-way file whose end must be marked, such as a compressor. The other direction raises
/// UnsupportedOperationException.
struct IClosableFile : IFile {
  using Base = IFile;
  static constexpr GUID kIid = "6bcab0db-f92c-4c2f-82ef-bc35704c824f"_guid;

  virtual void close() = 0;
};

/// What only a disk file offers.
struct INativeFile : IUnknown {
  static constexpr GUID kIid = "aee10b19-f5fb-4b1c-b89a-2683608a2ab3"_guid;

  /// After close(), opens the file again with its first URL and mode.
  virtual void reopen() = 0;
  /// Closes the system's handle at once.
  virtual void close() = 0;
  /// The last-write time; the empty date when it can't be had.
  virtual Date modificationTime() = 0;
  /// False when the date can't be converted or the system refuses.
  virtual bool setModificationTime(const Date& time) = 0;
  /// Makes the system write its cached data to the device. Needs write access.
  virtual void flushFileBuffers() = 0;
};

/// The bytes of a mapped file.
struct MappingView {
  const void* address = nullptr;
  size_t size = 0;
};

/// A read-only mapping of a whole file. A view is valid until the next map() or the end of the mapping.
struct IFileMapping : IUnknown {
  static constexpr GUID kIid = "2f0ff8c9-6bf9-4a6f-8f12-cfd79a0bfbf0"_guid;

  /// Maps the file first unless it is mapped already.
  virtual MappingView view() = 0;
  /// Maps the file anew and leaves its position at the end. An empty file gives null.
  virtual const void* map() = 0;
};

/// A disk file that can be mapped into memory.
struct IMappableFile : IUnknown {
  static constexpr GUID kIid = "195b9493-ff7c-43f1-9e86-6c1d8538c2ed"_guid;

  /// The mapping keeps the file alive.
  virtual InterfacePtr<IFileMapping> createMapping() = 0;
};

/// Reads until `count` bytes have come or the file ends, and returns how many came.
inline size_t read_fully(IFile* file, void* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const size_t piece = file->read(static_cast<char*>(buffer) + done, count - done);
    if (piece == 0) break;
    done += piece;
  }
  return done;
}

/// Where a seek leads in a file that keeps its own `position` and `size`. The result stays within the range of
/// positions instead of wrapping, and an unknown origin doesn't move.
constexpr uint64_t clamped_seek(int64_t offset, SeekOrigin origin, uint64_t position, uint64_t size) noexcept {
  uint64_t from = 0;
  switch (origin) {
    case SeekOrigin::Begin:
      break;
    case SeekOrigin::Current:
      from = position;
      break;
    case SeekOrigin::End:
      from = size;
      break;
    default:
      return position;
  }
  const uint64_t target = from + static_cast<uint64_t>(offset);
  if (offset < 0) return target > from ? 0 : target;
  return target < from ? UINT64_MAX : target;
}

}  // namespace vorn
