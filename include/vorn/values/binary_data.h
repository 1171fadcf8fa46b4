#pragma once

#include <cstddef>
#include <cstdint>

#include <vorn/base/io/file.h>
#include <vorn/base/strings.h>
#include <vorn/values/qualified_types.h>

// The BinaryData value as values, type descriptions and other modules see it: an immutable sequence of bytes.

namespace vorn {

inline constexpr GUID kBinaryDataValueClsid = "b634f04e-f3c7-4931-b7b9-f93913b1f595"_guid;

struct IBinaryDataValue;

/// Moves the bytes of a large value to another file: `relocate` gives a file that holds the same bytes from its start.
struct LargeDataRelocation {
  InterfacePtr<IFileEx> (*relocate)(IBinaryDataValue& value, void* argument, const LargeDataRelocation& self);
};

/// Every operation may be called from any thread.
struct VORN_API IBinaryDataValue : IUnknown {
  static constexpr GUID kIid = "1a63ab62-8d3f-4fbd-af55-fedc707aab54"_guid;

  /// Replaces the contents of `out` with all the bytes.
  virtual void getBytes(CString& out) = 0;
  /// Writes all the bytes at the file's position.
  virtual void writeTo(IFile* file) = 0;
  /// Opens the URL for writing and writes all the bytes there.
  virtual void writeToURL(const URL& url) = 0;

  /// A read-only view of `length` bytes from `offset`; a length of 0 reaches to the end. Views never copy, keep the
  /// value alive, and may be read on several threads at once with the value itself. Writing to one raises
  /// FileException.
  virtual InterfacePtr<IFileEx> openStreamForRead(uint64_t offset = 0, uint64_t length = 0) = 0;

  /// The bytes when they are held in memory, else null.
  virtual const char* memoryData() = 0;
  virtual uint64_t size() = 0;

  /// Gives a value of at least 128 MiB over a file of its own a file from `factory`. False, with nothing done, for any
  /// other value. The caller uses the value alone meanwhile.
  virtual bool relocateLargeData(const LargeDataRelocation& factory, void* argument) = 0;
};

/// A new value holding a copy of the bytes; null without a current process.
VORN_API InterfacePtr<IBinaryDataValue> create_binary_data_val(const char* bytes, size_t n);

/// Null if `object`, a raw pointer or an InterfacePtr, is null or no BinaryData.
InterfacePtr<IBinaryDataValue> query_binary_data_value(const auto& object) { return query<IBinaryDataValue>(object); }

}  // namespace vorn
