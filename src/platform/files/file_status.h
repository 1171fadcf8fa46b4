#pragma once

#include <cstdint>

namespace vorn::platform {

/// A number from "platform/system_error.h"; 0 for success.
using ErrorCode = uint32_t;

/// A moment in universal time, in units of 100 ns since 1601-01-01.
using FileTime = uint64_t;

/// Tells files apart whatever their names.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;

  bool operator==(const FileIdentity&) const = default;
};

enum class FileKind { Regular, Folder, Link, Other };

/// Whether a name that is a symbolic link stands for its target or for the link.
enum class Links { Follow, Keep };

struct FileStatus {
  FileKind kind = FileKind::Other;
  /// The owner has no permission to write.
  bool readOnly = false;
  /// Who may read, write and run it, in the bits that chmod takes.
  uint32_t permissions = 0;
  /// 0 for anything but a regular file.
  uint64_t size = 0;
  /// The time of the last write where the file system keeps none of the creation.
  FileTime created = 0;
  FileTime accessed = 0;
  FileTime modified = 0;
  FileIdentity identity;
  /// The effective user of this process owns it.
  bool isOwn = false;
};

}  // namespace vorn::platform
