#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/io/file.h>

// Copying and comparing the bytes of files. What the files raise passes through.

namespace vorn {

/// The count that means "up to the end of the file".
inline constexpr uint64_t kToEndOfFile = UINT64_MAX;

/// Copies up to `count` bytes from the position of `from` to the position of `to`, and returns how many there were.
VORN_API uint64_t copy_file(IFile* to, IFile* from, uint64_t count = kToEndOfFile);

/// Whether the bytes from the positions to the ends are the same. A null file equals only another null file.
VORN_API bool compare_files(IFile* a, IFile* b);

/// The same for the whole contents. Files of one size are left rewound, others at their ends.
VORN_API bool compare_exfiles(IFileEx* a, IFileEx* b);

/// Orders the bytes from the positions to the ends, as unsigned numbers: -1, 0 or 1. A null file comes first.
VORN_API int32_t compare_files_ex(IFile* a, IFile* b);

/// The same for the whole contents. The files are left rewound.
VORN_API int32_t compare_exfiles_ex(IFileEx* a, IFileEx* b);

inline constexpr GUID kNullFileClsid = "9af49e67-8c0d-4ef3-956c-e441b86e1ad1"_guid;

/// The current process's file that swallows everything and stays empty. It ends with the process; null without one.
VORN_API InterfacePtr<IFileEx> dev_null();

}  // namespace vorn
