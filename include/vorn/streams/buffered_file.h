#pragma once

#include <tsu/export.h>
#include <vorn/base/io/file.h>

namespace vorn {

/// Marks a file as buffered, and sets up one that was created by its class ID.
struct IBufferedFile : IUnknown {
  static constexpr GUID kIid = "049e31dc-6043-44a5-92ba-93f9d8b111d3"_guid;

  virtual void init(IFile* inner, size_t capacity) = 0;
};

inline constexpr GUID kBufferedFileClsid = "0c11c552-d714-4a6c-b2ae-6f7bfe59d6a3"_guid;

/// Puts one buffer, for reading and writing in turn, in front of `file`; a file that is buffered already is returned
/// itself. Raises IllegalArgumentException for a null file or a capacity of 0.
///
/// Reads come short only at the end. seek(), setEOF() and a write that follows a partial read of the buffer raise
/// FileException unless `file` is an IFileEx. The last release writes out what is pending but can't report a failure,
/// so flush first.
VORN_API InterfacePtr<IFileEx> create_buffered_file(IFile* file, size_t capacity);

/// A lighter buffered file that only reads forward; writing and flushing raise UnsupportedOperationException.
VORN_API InterfacePtr<IFile> create_buffered_file_ro(IFile* file, size_t capacity);

}  // namespace vorn
