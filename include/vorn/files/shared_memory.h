#pragma once

#include <cstddef>

#include <vorn/base/io/file.h>

namespace vorn {

/// A block of bytes that any number of files read, each at its own position.
struct ISharedMemory : IUnknown {
  static constexpr GUID kIid = "4dd23ee2-fc14-11d4-9dd7-0050bae2bc79"_guid;

  /// Both replace the block by a copy, also for the files that are connected already.
  virtual void setData(const void* data, size_t size) = 0;
  virtual void setDataFromFile(IFileEx* file) = 0;

  /// A read-only file that goes by `url` and keeps the block alive.
  virtual InterfacePtr<IFileEx> connect(const URL& url) = 0;
};

inline constexpr GUID kSharedMemoryClsid = "4dd23ee1-fc14-11d4-9dd7-0050bae2bc79"_guid;

}  // namespace vorn
