#pragma once

#include <vorn/base/io/file.h>
#include <vorn/buffers/byte_buffer.h>

// Streams and files over a byte buffer. Each keeps its buffer alive and uses the buffer's position as its own.

namespace vorn {

struct IInputStream : IUnknown {
  static constexpr GUID kIid = "2ae9ab11-4b9d-46c7-a661-856e6e262b67"_guid;

  /// The number of bytes read, or -1 at the end.
  virtual int32_t read(void* target, int32_t count) = 0;
  /// The next byte; 0xFF at the end.
  virtual uint8_t read() = 0;
  /// The number of bytes skipped. A negative count moves back.
  virtual int32_t skip(int32_t count) = 0;
};

struct IOutputStream : IUnknown {
  static constexpr GUID kIid = "fb3d0298-d20a-4ba0-b180-e41bae281063"_guid;

  virtual void write(const void* source, int32_t count) = 0;
  virtual void write(uint8_t byte) = 0;
  virtual void flush() = 0;
  virtual void close() = 0;
};

/// A stream over the remaining bytes, or over `length` bytes from the position, where it sets the buffer's mark.
/// The streams let BufferException through.
VORN_API InterfacePtr<IInputStream> create_byte_input_stream(IByteBuffer* buffer);
VORN_API InterfacePtr<IInputStream> create_byte_input_stream(IByteBuffer* buffer, int32_t length);
VORN_API InterfacePtr<IOutputStream> create_byte_output_stream(IByteBuffer* buffer);

/// A file that ends at the buffer's limit and can't grow. It raises FileException, except that a seek past the limit
/// raises BufferException. A null buffer raises IllegalArgumentException.
VORN_API InterfacePtr<IFile> create_byte_buffer_file(IByteBuffer* buffer);
VORN_API InterfacePtr<IFileEx> create_byte_buffer_file_ex(IByteBuffer* buffer);

}  // namespace vorn
