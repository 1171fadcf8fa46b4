#pragma once

#include <vorn/base/io/file.h>
#include <vorn/files/com_stream.h>

namespace vorn {

/// Sets up a ComFileStream: an IStream whose operations and position are those of a byte file, shared with its clones.
///
/// Most failures, a missing file and a file that can't do what is asked give S_FALSE, so test the results for S_OK.
struct IComFileStream : IUnknown {
  static constexpr GUID kIid = "0a7a90bf-475c-437e-9548-27143921a5fb"_guid;

  virtual void setFile(IFile* file) = 0;
};

inline constexpr GUID kComFileStreamClsid = "62e8b6c6-6c5b-4f02-a69a-17c2b1a56b2e"_guid;

}  // namespace vorn
