#pragma once

#include <tsu/export.h>
#include <vorn/base/io/writer.h>
#include <vorn/base/string_buffer.h>

namespace vorn {

/// A writer that appends to a string buffer. Without one, writing and flushing raise IOException (no target).
struct IStringWriter : IWriter {
  using Base = IWriter;
  static constexpr GUID kIid = "0e616465-f6a6-4e1f-a78c-f4ec8ece1e55"_guid;

  /// Null stands for a new chunked buffer.
  virtual void open(IStringBuffer* buffer) = 0;
  /// Gives up the buffer; null when there is none.
  virtual InterfacePtr<IStringBuffer> close() = 0;
  /// Borrowed; null when there is none.
  virtual IStringBuffer* buffer() = 0;
};

inline constexpr GUID kStringWriterClsid = "b64ae46b-5212-4bf9-aec6-2a4a67d88141"_guid;

/// A writer without a buffer, made by the current process; null when the thread has none.
VORN_API InterfacePtr<IStringWriter> create_string_buffer_writer();

}  // namespace vorn
