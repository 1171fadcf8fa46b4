#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>

// A temporary file keeps its content in memory until a write would end past its memory limit, and from then on in a
// file on disk, which its last release empties and deletes. Going to disk needs a current process, and raises
// FileException without one; when it fails, the file stays as it was.

namespace vorn {

/// Answered by every temporary file, as is IMappableFile, which gives null unless the content is unbuffered on disk.
struct ITempFileControl : IUnknown {
  static constexpr GUID kIid = "0c6e9f49-a3ca-4c45-b078-5871639bf726"_guid;

  /// Puts the content on disk and hands that file, closed, to the caller; the temporary file starts afresh. The file
  /// is deleted at the end of the process at the latest.
  virtual URL detach() = 0;
  /// Drops the content and takes over an existing file, which will be deleted like one of its own.
  virtual void attach(const URL& url) = 0;
  /// Counts from the next write; it moves nothing by itself.
  virtual void setMemoryLimit(uint64_t limit) = 0;
  virtual uint64_t memoryLimit() = 0;
  /// Whether disk files get a buffer from now on, and of which size.
  virtual void setBuffering(bool on, uint64_t size) = 0;
};

/// Gives a file with a memory limit of 0 and no buffer.
inline constexpr GUID kTempFileClsid = "4fbe2375-4ced-4038-a89a-1c772f305cbe"_guid;

VORN_API InterfacePtr<IFileEx> create_temp_file(uint64_t memoryLimit);

/// A `bufferSize` of 0 means no buffer.
VORN_API InterfacePtr<IFileEx> create_buffered_temp_file(uint64_t memoryLimit, uint64_t bufferSize);

/// The URL of a new, empty file on disk, which is deleted at the end of the process at the latest.
VORN_API URL create_temp_file_name();

}  // namespace vorn
