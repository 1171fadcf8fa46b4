#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/file.h>

#include "files/disk/disk_handle.h"

namespace vorn {

/// A disk file without a buffer: each operation goes to the system.
class FileObject final : public Implements<FileObject, ITimedLockFile, INativeFile, IMappableFile> {
 public:
  /// Throws IllegalStateException if the file is open.
  void open(const URL& url, int32_t mode);

  /// The place that IFileSystem::openURLLocked has taken for this file in its companion file.
  void setSharingSlot(uint32_t slot) noexcept { sharingSlot_ = slot; }
  /// Gives it only once, since the place may be another file's afterwards.
  std::optional<uint32_t> takeSharingSlot() noexcept { return std::exchange(sharingSlot_, std::nullopt); }

  /// For what the interfaces don't offer. Closed once close() has been called.
  platform::File& systemFile() noexcept { return handle_.file(); }

  URL url() override { return handle_.url(); }
  size_t read(void* buffer, size_t count) override;
  void write(const void* buffer, size_t count) override;
  void flush() override {}
  uint64_t seek(int64_t offset, SeekOrigin origin) override { return handle_.seek(offset, origin); }
  uint64_t setEOF() override;

  void lock(uint64_t offset, uint64_t length) override { handle_.lock(offset, length); }
  void unlock(uint64_t offset, uint64_t length) override { handle_.tryUnlock(offset, length); }
  bool tryLock(uint64_t offset, uint64_t length) override { return handle_.tryLock(offset, length); }
  bool lockWithTimeout(uint64_t offset, uint64_t length, LockKind kind, uint32_t timeoutMs,
                       uint32_t& waitedMs) override;
  bool tryUnlock(uint64_t offset, uint64_t length) override { return handle_.tryUnlock(offset, length); }

  void reopen() override { open(handle_.url(), handle_.mode()); }
  void close() override { handle_.file().close(); }
  Date modificationTime() override;
  bool setModificationTime(const Date& time) override;
  void flushFileBuffers() override;

  InterfacePtr<IFileMapping> createMapping() override;

  void finalRelease() noexcept;

 private:
  class Mapping;

  DiskHandle handle_;
  std::optional<uint32_t> sharingSlot_;
};

}  // namespace vorn
