#pragma once

#include <tsu/export.h>
#include <vorn/base/io/file.h>

namespace vorn {

/// A file in memory, kept in pooled blocks of 8 KiB: growing never moves what is written, and cutting keeps the
/// blocks. Gaps read as zeros, and seeks stop at the beginning. Its only failure is std::bad_alloc.
struct IMemoryFile : IFileEx {
  using Base = IFileEx;
  static constexpr GUID kIid = "f80e9cb1-cb7b-4a5b-8c6a-04de48527fe1"_guid;

  /// The bytes of memory that the file occupies.
  virtual uint64_t memorySize() = 0;
  /// Sets what url() answers.
  virtual void setURL(const URL& url) = 0;
};

inline constexpr GUID kMemoryFileClsid = "c1af3f04-620a-40bc-8ca8-f6089b4a46f5"_guid;

/// An empty IMemoryFile with room for `reserve` bytes. It needs no process.
VORN_API InterfacePtr<IFileEx> create_memory_file(size_t reserve = 0);

}  // namespace vorn
