#pragma once

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/writer.h>

namespace vorn {

/// Collects units for another writer and replaces each LF by a line-end text.
///
/// flush() and close() hand the units on but don't flush the inner writer; the last release drops them. Writing without
/// an inner writer, or from null, raises IOException.
struct IBufferedWriter : IWriter {
  using Base = IWriter;
  static constexpr GUID kIid = "92e2071a-a135-4ce4-897d-7825f58febc8"_guid;

  /// With a null or empty `lineEnd` LF passes unchanged.
  virtual void init(IWriter* inner, const char16_t* lineEnd) = 0;
  virtual void close() = 0;
  /// Writes the line-end text, even if that is nothing.
  virtual void writeLineEnd() = 0;
  /// Valid until the next init().
  virtual const char16_t* getLineEnd() = 0;
};

inline constexpr GUID kBufferedWriterClsid = "4db12368-6f94-4aa0-94c4-4622fd99cb5a"_guid;

/// Made by the current process; null when the thread has none.
VORN_API InterfacePtr<IBufferedWriter> create_buffered_writer();

}  // namespace vorn
