#pragma once

#include <cstdint>

#include <vorn/base/unknown.h>
#include <vorn/base/url.h>
#include <vorn/calendar/date.h>

namespace vorn {

/// The bits of IFileStat::attributes.
namespace file_attribute {

inline constexpr uint32_t kReadOnly = 1;
inline constexpr uint32_t kFolder = 2;
inline constexpr uint32_t kHidden = 4;
inline constexpr uint32_t kSystem = 8;

}  // namespace file_attribute

/// Describes one file or folder of a search, and steps to the next. Times are whole seconds in the system's time zone.
///
/// Setters change the file itself and answer false when the system refuses. Once next() has ended a search, the other
/// operations raise FileException.
struct IFileStat : IUnknown {
  static constexpr GUID kIid = "3a6c219b-45c3-11d4-985d-008048da1252"_guid;

  virtual URL url() = 0;
  virtual Date creationTime() = 0;
  virtual Date modificationTime() = 0;
  virtual uint64_t size() = 0;
  /// Made of the bits in file_attribute.
  virtual uint32_t attributes() = 0;
  virtual bool setCreationTime(const Date& time) = 0;
  virtual bool setModificationTime(const Date& time) = 0;
  virtual bool setAttributes(uint32_t attributes) = 0;
  /// Moves on to the next match; false when there is none.
  virtual bool next() = 0;
};

struct IFileStatMatch : IUnknown {
  static constexpr GUID kIid = "327c3845-3bc1-4059-98eb-d59643d234a0"_guid;

  /// Whether `url` equals the URL of the current entry.
  virtual bool describes(const URL& url) = 0;
};

/// The times of IFileStat in UTC, and in local time by the offset that is in force now.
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

/// The time of the last access, and the attributes as a POSIX mode.
struct IFileStatPosix : IUnknown {
  static constexpr GUID kIid = "3d2b97cb-1432-4946-8658-ff36c3b3e7fa"_guid;

  static constexpr uint32_t kFolder = 0x4000;
  static constexpr uint32_t kFile = 0x8000;
  static constexpr uint32_t kReadable = 0x100;
  static constexpr uint32_t kWritable = 0x80;

  virtual Date accessTime() = 0;
  virtual bool setAccessTime(const Date& time) = 0;
  /// kFolder or kFile, with kReadable, and kWritable unless the entry is read-only.
  virtual uint32_t mode() = 0;
  /// Only kWritable counts.
  virtual void setMode(uint32_t mode) = 0;
};

}  // namespace vorn
