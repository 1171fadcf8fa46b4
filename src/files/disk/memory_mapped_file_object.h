#pragma once

#include <cstdint>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/file.h>

#include "files/disk/disk_handle.h"

namespace vorn {

/// A disk file that is read and written through a view in memory, or like a FileObject where there can be no view.
/// While it is mapped for writing, the file on disk is longer than its content.
class MemoryMappedFileObject final : public Implements<MemoryMappedFileObject, ILockableFile> {
 public:
  MemoryMappedFileObject(const URL& url, int32_t mode);
  ~MemoryMappedFileObject();

  URL url() override { return handle_.url(); }
  size_t read(void* buffer, size_t count) override;
  void write(const void* buffer, size_t count) override;
  void flush() override {}
  uint64_t seek(int64_t offset, SeekOrigin origin) override;
  uint64_t setEOF() override;

  /// Without a sharing bit nobody else has the file, and these lock nothing.
  void lock(uint64_t offset, uint64_t length) override;
  void unlock(uint64_t offset, uint64_t length) override;
  bool tryLock(uint64_t offset, uint64_t length) override;

 private:
  bool isMapped() const noexcept { return view_.data() != nullptr; }
  void map();
  /// Extends the file to `size`, which lies beyond the view, and maps it anew.
  void grow(uint64_t size);
  /// Makes the content reach the position. What is added reads as zeros.
  void extendToPosition();

  DiskHandle handle_;
  platform::FileView view_;
  /// These two count only while there is a view, which holds all of `size_`.
  uint64_t position_ = 0;
  uint64_t size_ = 0;
  /// From `size_` up to here the view may still hold bytes that setEOF() has cut off.
  uint64_t staleEnd_ = 0;
};

}  // namespace vorn
