#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/io/file.h>

namespace vorn {

struct SCOM_Process;

/// Supplies scratch files to code that doesn't care where the bytes live.
struct IFileFactory : IUnknown {
  static constexpr GUID kIid = "2cc7a0dc-5846-47ce-9099-21a3e4aee4c6"_guid;

  /// A new, empty file.
  virtual InterfacePtr<IFileEx> createFile() = 0;
};

/// Supplies temporary files.
struct ITempFileFactory : IFileFactory {
  using Base = IFileFactory;
  static constexpr GUID kIid = "85524dc6-f4c1-427f-b846-e3f918449251"_guid;

  /// For the files made from now on; 64 KiB at first.
  virtual void setMemoryLimit(uint64_t limit) = 0;
};

inline constexpr GUID kTempFileFactoryClsid = "724a28ca-d9fc-44e6-b054-4203b48bc829"_guid;

/// Its files come from the current process, so they are null without one.
inline constexpr GUID kMemoryFileFactoryClsid = "4eff769a-5294-4753-be7a-8c21be997ed0"_guid;

/// A file of class `clsid`; null when `process` is null or can't create one.
VORN_API InterfacePtr<IFileEx> create_file_object_in(SCOM_Process* process, const GUID& clsid);

/// The same through the current process.
VORN_API InterfacePtr<IFileEx> create_file_object(const GUID& clsid);

}  // namespace vorn
