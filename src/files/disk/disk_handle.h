#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>

#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>

#include "platform/files/file.h"

namespace vorn {

/// What both kinds of disk file are built on: the system's file with its URL and mode, and its failures as
/// FileException.
class DiskHandle {
 public:
  /// `operation` is named in the error for a bad mode. Nothing changes on failure.
  void open(const URL& url, int32_t mode, const char16_t* operation);

  const URL& url() const noexcept { return url_; }
  int32_t mode() const noexcept { return mode_; }
  bool has(int32_t anyOfBits) const noexcept { return (mode_ & anyOfBits) != 0; }
  platform::File& file() noexcept { return file_; }

  /// Throws unless the mode has the bit `access`, which `operation` needs.
  void require(int32_t access, const char16_t* operation) const;
  void check(platform::ErrorCode error, std::source_location place = std::source_location::current()) const;

  /// Both count their bytes in the thread's statistics.
  size_t read(void* buffer, size_t count);
  void write(const void* buffer, size_t count);

  uint64_t seek(int64_t offset, SeekOrigin origin);
  uint64_t setEOF();

  void lock(uint64_t offset, uint64_t length);
  bool tryLock(uint64_t offset, uint64_t length, platform::LockType type = platform::LockType::Exclusive);
  bool tryUnlock(uint64_t offset, uint64_t length);

 private:
  platform::File file_;
  URL url_;
  int32_t mode_ = 0;
};

}  // namespace vorn
