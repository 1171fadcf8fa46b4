#pragma once

#include <cstdint>

// The bits of the mode that a file is opened with. Disk files take these combinations of the first four and kOpenNew:
//
//   kOpenRead                                    the file must exist
//   kOpenWrite [| kOpenTruncate]                 emptied or created
//   kOpenWrite | kOpenKeep                       kept or created
//   kOpenReadWrite [| kOpenKeep]                 the file must exist; a mapped file refuses kOpenKeep
//   kOpenReadWrite | kOpenTruncate               emptied or created
//   kOpenWrite | kOpenNew, kOpenReadWrite | kOpenNew
//                                                created; fails if anything has the name, a symbolic link included
//
// Other schemes may read fewer of the bits: the elements of a compound storage ignore kOpenNew, and have a table of
// their own (vorn/storage/storage_file.h).

namespace vorn {

inline constexpr int32_t kOpenKeep = 0x01;
inline constexpr int32_t kOpenTruncate = 0x02;
inline constexpr int32_t kOpenRead = 0x08;
inline constexpr int32_t kOpenWrite = 0x10;
inline constexpr int32_t kOpenReadWrite = kOpenRead | kOpenWrite;

/// What others may do with the file while it is open.
inline constexpr int32_t kShareRead = 0x100;
inline constexpr int32_t kShareWrite = 0x200;
inline constexpr int32_t kShareReadWrite = kShareRead | kShareWrite;

/// Reads and writes go through a view of the file in memory.
inline constexpr int32_t kOpenMapped = 0x400;
/// A new file is for its owner's eyes only, and is never made through a symbolic link. Not for mapped files.
inline constexpr int32_t kOpenTemporary = 0x800;
/// Tells the system not to expect sequential access.
inline constexpr int32_t kOpenRandomAccess = 0x1000;
/// Only a regular file opens, and the opening never waits, as it would for a pipe: a device, a pipe or a socket fails
/// it. Schemes without such things ignore it.
inline constexpr int32_t kOpenRegularOnly = 0x2000;
/// The opening makes the file, and fails if anything has the name, a symbolic link included: what is written goes only
/// where nobody else can have put a file of theirs. INativeFile::reopen, which repeats the mode, fails for such a file.
inline constexpr int32_t kOpenNew = 0x4000;

/// The extended modes of IFileSystem::openURLLocked. Only openings of one and the same shared kind go together.
inline constexpr int32_t kLockedRead = 0x10000;
inline constexpr int32_t kLockedWrite = 0x20000;
inline constexpr int32_t kLockedReadWrite = 0x30000;
inline constexpr int32_t kLockedSharedRead = 0x40000;
inline constexpr int32_t kLockedSharedReadWrite = 0x50000;
/// Added to a kind that writes: the file is emptied or created.
inline constexpr int32_t kLockedTruncate = 0x800000;

}  // namespace vorn
