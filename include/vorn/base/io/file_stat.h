#pragma once

#include <cstdint>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>

// The interfaces of a file's status. Getters answer from what was found when the entry was reached. Setters change the
// file and report a refusal by false. Times have whole seconds.

namespace vorn {

class Date;
class URL;

/// The bits of IFileStat::attributes. No disk file is hidden or a system file.
inline constexpr uint32_t kAttributeReadOnly = 1;
inline constexpr uint32_t kAttributeFolder = 2;
inline constexpr uint32_t kAttributeHidden = 4;
inline constexpr uint32_t kAttributeSystem = 8;

/// The bits of IFileStatPosix::mode.
inline constexpr uint32_t kModeWritable = 0x80;
inline constexpr uint32_t kModeReadable = 0x100;
inline constexpr uint32_t kModeFolder = 0x4000;
inline constexpr uint32_t kModeFile = 0x8000;

/// Describes the current entry of a search. Times are in the system's time zone, by the rules for their date.
struct IFileStat : IUnknown {
  static constexpr GUID kIid = "3a6c219b-45c3-11d4-985d-008048da1252"_guid;

  virtual URL url() = 0;
  virtual Date creationTime() = 0;
  virtual Date modificationTime() = 0;
  virtual uint64_t size() = 0;
  virtual uint32_t attributes() = 0;
  /// Always false for a disk file: the system doesn't let the time of creation be set.
  virtual bool setCreationTime(const Date& time) = 0;
  virtual bool setModificationTime(const Date& time) = 0;
  /// attributes() gives the new value even if the file refused it.
  virtual bool setAttributes(uint32_t attributes) = 0;
  /// Moves on to the next entry. Once a search has answered false, its operations raise FileException.
  virtual bool next() = 0;
};

struct IFileStatMatch : IUnknown {
  static constexpr GUID kIid = "327c3845-3bc1-4059-98eb-d59643d234a0"_guid;

  /// Whether the current entry's URL equals `url`.
  virtual bool describes(const URL& url) = 0;
};

/// The times of IFileStat as universal time, and as local time by the offset that is in force now.
struct IFileStatTimes : IUnknown {
  static constexpr GUID kIid = "9aef8b63-f54e-4938-a8dd-3c3c52ced767"_guid;

  virtual Date creationTimeUTC() = 0;
  virtual Date modificationTimeUTC() = 0;
  virtual bool setCreationTimeUTC(const Date& time) = 0;
  virtual bool setModificationTimeUTC(const Date& time) = 0;
  virtual Date creationTimeLocal() = 0;
  virtual Date modificationTimeLocal() = 0;
  virtual bool setCreationTimeLocal(const Date& time) = 0;
  virtual bool setModificationTimeLocal(const Date& time) = 0;
};

struct IFileStatPosix : IUnknown {
  static constexpr GUID kIid = "3d2b97cb-1432-4946-8658-ff36c3b3e7fa"_guid;

  virtual Date accessTime() = 0;
  virtual bool setAccessTime(const Date& time) = 0;
  /// kModeFolder or kModeFile, with kModeReadable, and with kModeWritable unless the entry is read-only.
  virtual uint32_t mode() = 0;
  /// Only kModeWritable counts.
  virtual bool setMode(uint32_t mode) = 0;
};

}  // namespace vorn
