#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/io/file.h>

namespace vorn {

/// Overwrites the bytes of files with zeros, and sees to it that the zeros reach the device.
struct IFileContentFiller : IUnknown {
  static constexpr GUID kIid = "944ccaec-da2d-42e7-91d6-c9450e33aecf"_guid;

  /// Fills the bytes from `from` up to `to`, or up to the end when that comes first or `to` is negative. The file
  /// keeps its size and position. A null file or an empty range is no error.
  virtual void fill(IFileEx* file, int64_t from, int64_t to) = 0;
  virtual void fillAll(IFileEx* file) = 0;
  /// A missing file is left alone.
  virtual void fillURL(const URL& url) = 0;
};

inline constexpr GUID kFileContentFillerClsid = "3757313d-2564-40c5-92d5-5677880debc7"_guid;

/// The statistics that all fillers share. They are approximate while several threads fill.
struct FileContentFillerLastOperationInfo {
  enum Stage : int32_t {
    kCompleted = 0,
    kStarted = -1,  ///< Also when there was nothing to fill.
    kWriting = -2,
    kFlushing = -3,
  };

  Stage stage = kCompleted;
  uint64_t lastSize = 0;    ///< Bytes that the last operation filled; 0 until it completes.
  uint64_t totalSize = 0;   ///< Bytes that all completed operations filled.
  uint32_t operations = 0;  ///< Operations started.
};

/// Always null: nothing is filled unless a caller creates a filler by its class ID.
VORN_API InterfacePtr<IFileContentFiller> default_file_content_filler();

VORN_API FileContentFillerLastOperationInfo default_file_content_filler_last_operation_info() noexcept;
VORN_API void default_file_content_filler_last_operation_info_reset() noexcept;

}  // namespace vorn
