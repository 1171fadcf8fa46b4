#pragma once

#include <tsu/export.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/string_buffer.h>

namespace vorn {

/// A reader over a string buffer that can also step backwards. IStringBuffer::createReader makes one.
struct IStringBufferReader : IReader {
  using Base = IReader;
  static constexpr GUID kIid = "d3119af5-3839-4706-b314-7335aec26b6c"_guid;

  /// Borrowed.
  virtual IStringBuffer* buffer() = 0;
  /// The index of the next unit.
  virtual size_t position() = 0;
  /// Moves one unit on, unless at the end, and says whether a unit stands there.
  virtual bool next() = 0;
  /// Moves one unit back; false at the start.
  virtual bool prev() = 0;
  /// As peek(), but 0 at the end.
  virtual char16_t current() = 0;
};

/// A reader that can be opened on one string buffer after another. While it is closed, eof() is true and everything
/// else raises IOException (no source).
struct IStringReader : IReader {
  using Base = IReader;
  static constexpr GUID kIid = "1f685380-1c1a-422c-97f7-1a67390e566c"_guid;

  /// Starts at the first unit. Raises IOException for null, and for an empty chunked buffer.
  virtual void open(IStringBuffer* buffer) = 0;
  virtual void close() = 0;
  /// Borrowed.
  virtual IStringBuffer* buffer() = 0;
};

inline constexpr GUID kStringReaderClsid = "e9c78744-b5b8-4824-b78c-0945c6a691a7"_guid;

/// A closed reader, made by the current process; null when the thread has none.
VORN_API InterfacePtr<IStringReader> create_string_buffer_reader();

}  // namespace vorn
