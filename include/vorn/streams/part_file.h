#pragma once

#include <vorn/base/io/file.h>

namespace vorn {

/// Sets up a PartFile: a read-only window onto another file. It is an IFileEx only while its base is one, and a seek
/// that would leave the window doesn't move. Others may move a seekable base between two reads.
struct IPartFile : IUnknown {
  static constexpr GUID kIid = "f10cbb83-f679-11d4-9dd3-0050bae2bc79"_guid;

  /// The window is the `length` bytes from the base's current position.
  virtual void init(IFile* base, uint64_t length) = 0;
  /// The window is the whole base, which is left positioned at its end.
  virtual void init(IFileEx* base) = 0;
};

inline constexpr GUID kPartFileClsid = "f10cbb82-f679-11d4-9dd3-0050bae2bc79"_guid;

/// Sets up a NamedFile, which is its base under another URL. It is an IFileEx or an ILockableFile only while its base
/// is one.
struct INamedFile : IUnknown {
  static constexpr GUID kIid = "49bad853-b55b-11d4-b9a5-008048da0334"_guid;

  virtual void init(IFile* base, const URL& url) = 0;
};

inline constexpr GUID kNamedFileClsid = "49bad854-b55b-11d4-b9a5-008048da0334"_guid;

}  // namespace vorn
