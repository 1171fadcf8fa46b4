/*
 * Presents an IByteBuffer as a stream or a file. Each adapter holds the buffer in an InterfacePtr
 * and has no position of its own: reads, writes and seeks move the buffer's position, so adapters
 * over one buffer affect each other. The factories at the end reject a null buffer before they
 * build an adapter. The streams let a BufferException pass as it is, while the file classes share
 * a template that turns those from reading and writing into FileExceptions.
 */
#include <algorithm>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/url.h>
#include <vorn/buffers/byte_streams.h>
#include <vorn/errors/buffer_exception.h>
#include <vorn/errors/file_exception.h>

namespace vorn {
namespace {

IByteBuffer* required(IByteBuffer* buffer) {
  if (!buffer) throw_illegal_argument(u"buffer != 0");
  return buffer;
}

/// Narrows a count or position that is to be handed to a buffer.
int32_t narrowed(uint64_t value, BufferError tooLarge) {
  if (value > INT32_MAX) throw BufferException(tooLarge);
  return static_cast<int32_t>(value);
}

class ByteInputStream final : public Implements<ByteInputStream, IInputStream> {
 public:
  // The end is kept in 64 bits, because position plus length may exceed INT32_MAX.
  ByteInputStream(IByteBuffer* buffer, int32_t length) : buffer_(buffer), end_(int64_t{buffer->position()} + length) {
    buffer_->mark();
  }

  int32_t read(void* target, int32_t count) override {
    // At the end the answer is -1 even for a count of 0.
    if (left() == 0) return -1;
    count = cutToEnd(count);
    buffer_->get(target, count);
    return count;
  }

  // The buffer is asked too, since the length given may reach past its limit. At the end the
  // result is 0xFF, which a data byte can also be.
  uint8_t read() override { return left() > 0 && buffer_->hasRemaining() ? buffer_->get() : uint8_t{0xFF}; }

  int32_t skip(int32_t count) override {
    count = cutToEnd(count);
    buffer_->position(buffer_->position() + count);
    return count;
  }

 private:
  /// Negative once the buffer has been moved past the end of the stream.
  int64_t left() const { return end_ - buffer_->position(); }

  // The smaller of what is left and `count`: with 3 left, 10 becomes 3. If the buffer has been
  // moved 2 past the end, the result is -2, and skip() then moves it back to the end.
  int32_t cutToEnd(int32_t count) const { return static_cast<int32_t>(std::clamp<int64_t>(left(), INT32_MIN, count)); }

  InterfacePtr<IByteBuffer> buffer_;
  int64_t end_;
};

class ByteOutputStream final : public Implements<ByteOutputStream, IOutputStream> {
 public:
  explicit ByteOutputStream(IByteBuffer* buffer) : buffer_(buffer) {}

  void write(const void* source, int32_t count) override { buffer_->put(source, count); }
  void write(uint8_t byte) override { buffer_->put(byte); }
  void flush() override {}
  void close() override {}

 private:
  InterfacePtr<IByteBuffer> buffer_;
};

FileError write_error_for(BufferError reason) {
  switch (reason) {
    case BufferError::ReadOnly:
      return FileError::Access;
    case BufferError::Overflow:
      return FileError::DeviceFull;
    default:
      return FileError::Failure;
  }
}

/// The operations of IFile, for either kind of file.
template <class Self, class Interface>
class FileOverBuffer : public Implements<Self, Interface> {
 public:
  explicit FileOverBuffer(IByteBuffer* buffer) : buffer_(buffer) {}

  URL url() override { return {}; }

  size_t read(void* target, size_t count) override {
    // A negative remaining() counts as 0, because the cast to size_t would turn it into a huge
    // number. The result also fits int32_t: 10 asked with 4 remaining gives 4.
    count = std::min(count, static_cast<size_t>(std::max(buffer_->remaining(), 0)));
    try {
      if (count != 0) buffer_->get(target, static_cast<int32_t>(count));
    } catch (const BufferException& cause) {
      throw FileException(FileError::Failure, URL(), cause.object().get());
    }
    return count;
  }

  void write(const void* source, size_t count) override {
    try {
      // narrowed() is called inside the try so that its exception is translated as well. A count
      // above INT32_MAX is reported as Access for a read-only buffer and as DeviceFull otherwise.
      buffer_->put(source, narrowed(count, buffer_->isReadOnly() ? BufferError::ReadOnly : BufferError::Overflow));
    } catch (const BufferException& cause) {
      throw FileException(write_error_for(cause.reason()), URL(), cause.object().get());
    }
  }

  void flush() override { requireWritable(); }

 protected:
  IByteBuffer& buffer() const { return *buffer_; }

  void requireWritable() const {
    constexpr IExceptionObject* kNoCause = nullptr;
    if (buffer_->isReadOnly()) throw FileException(FileError::Access, URL(), kNoCause);
  }

 private:
  InterfacePtr<IByteBuffer> buffer_;
};

class ByteBufferFile final : public FileOverBuffer<ByteBufferFile, IFile> {
 public:
  using FileOverBuffer::FileOverBuffer;
};

class ByteBufferFileEx final : public FileOverBuffer<ByteBufferFileEx, IFileEx> {
 public:
  using FileOverBuffer::FileOverBuffer;

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    const uint64_t target = clamped_seek(offset, origin, position(), static_cast<uint64_t>(buffer().limit()));
    buffer().position(narrowed(target, BufferError::OutOfBounds));
    return target;
  }

  uint64_t setEOF() override {
    requireWritable();
    // The position becomes the limit: at position 3 of 10 the file now ends at 3, and the next
    // read returns 0.
    buffer().limit(buffer().position());
    return position();
  }

 private:
  uint64_t position() const { return static_cast<uint64_t>(buffer().position()); }
};

}  // namespace

InterfacePtr<IInputStream> create_byte_input_stream(IByteBuffer* buffer) {
  return create_byte_input_stream(buffer, required(buffer)->remaining());
}

InterfacePtr<IInputStream> create_byte_input_stream(IByteBuffer* buffer, int32_t length) {
  return make<ByteInputStream>(required(buffer), length);
}

InterfacePtr<IOutputStream> create_byte_output_stream(IByteBuffer* buffer) {
  return make<ByteOutputStream>(required(buffer));
}

InterfacePtr<IFile> create_byte_buffer_file(IByteBuffer* buffer) { return make<ByteBufferFile>(required(buffer)); }

InterfacePtr<IFileEx> create_byte_buffer_file_ex(IByteBuffer* buffer) {
  return make<ByteBufferFileEx>(required(buffer));
}

}  // namespace vorn
