#pragma once

#include <cstdint>

#include <vorn/base/io/file.h>

namespace vorn {

/// A view of a host file from the end of a prefix on. It keeps no position of its own: reads and writes go to the
/// host where it stands, and only seeks and locks move by the prefix's length.
struct IOffsetSubStream : ILockableFile {
  using Base = ILockableFile;
  static constexpr GUID kIid = "453f7fdb-860d-4d7f-8c98-049f96b46f8c"_guid;

  /// An empty host gets the first `prefixLength` bytes of `prefix`; any other must begin with them, or
  /// StorageException BadFormat is raised and nothing is written. Leaves the host at the end of the prefix.
  virtual void attach(IFileEx* host, IFileEx* prefix, uint64_t prefixLength) = 0;
  /// Borrowed.
  virtual IFileEx* host() = 0;
  virtual bool hasPrefix() = 0;
};

inline constexpr GUID kOffsetSubStreamClsid = "fb050279-2578-491d-a55a-b3e4c516eaa5"_guid;

}  // namespace vorn
