/*
 * Collects UTF-16 text in a string buffer and hands it to an inner writer when the buffer runs out
 * of room, on flush or on close. init comes first, and may be called again to reuse the object; it
 * discards text still buffered. Without an inner writer the write methods raise NoTarget, while
 * flush and close do nothing. The write overloads turn line feeds into lineEnd_ unless that is
 * empty.
 */
#include <algorithm>
#include <iterator>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/buffered_writer.h>

namespace vorn {
namespace {

class BufferedWriter final : public ImplementsAggregatable<BufferedWriter, IBufferedWriter> {
 public:
  void init(IWriter* inner, const char16_t* lineEnd) override {
    // A piece longer than the buffer can make it grow past kBufferSize. Such a buffer is replaced
    // here, so that reuse doesn't hold on to the memory.
    if (!buffer_ || buffer_->capacity() > kBufferSize) {
      InterfacePtr<IStringBuffer> buffer = create_string_buffer();
      buffer->reserve(kBufferSize);
      buffer_ = std::move(buffer);
    }
    buffer_->clear();
    lineEnd_ = lineEnd;
    inner_ = inner;
  }

  void close() override {
    // inner_ is emptied before the text goes out, so the writer counts as closed even if this
    // raises, and a second close does nothing.
    if (const InterfacePtr<IWriter> inner = std::move(inner_)) drainInto(inner.get());
  }

  void write(IStringBuffer* text, size_t offset, size_t count) override {
    requireTargetAndSource(text);
    if (offset > text->length()) throw_io_exception(IOError::OutOfBounds);
    // The count is cut before it is added, so a huge one can't overflow the sum: length 10, offset
    // 8 and count 5 give an end of 10.
    const size_t end = offset + std::min(count, text->length() - offset);
    char16_t piece[8192];
    while (offset < end) {
      const size_t size = text->read(offset, piece, std::min(end - offset, std::size(piece)));
      write(piece, size);
      offset += size;
    }
  }

  void write(const char16_t* text, size_t count) override {
    requireTargetAndSource(text);
    std::u16string_view rest = count == kAll ? text : std::u16string_view(text, count);
    if (!lineEnd_.empty()) {
      // With "\r\n" as the line end, "a\nb" is appended as "a", "\r\n" and "b", the last by the
      // call after the loop.
      for (size_t length = 0; (length = rest.find(u'\n')) != rest.npos; rest.remove_prefix(length + 1)) {
        append(rest.substr(0, length));
        append(lineEnd_);
      }
    }
    append(rest);
  }

  void write(char16_t unit) override {
    requireTarget();
    if (unit == u'\n' && !lineEnd_.empty()) return append(lineEnd_);
    makeRoom(1);
    buffer_->append(unit);
  }

  void flush() override {
    if (inner_) drainInto(inner_.get());
  }

  void writeLineEnd() override {
    requireTarget();
    append(lineEnd_);
  }

  const char16_t* getLineEnd() override { return lineEnd_.c_str(); }

 private:
  static constexpr size_t kBufferSize = 65536;

  void requireTarget() const {
    if (!inner_) throw_io_exception(IOError::NoTarget);
  }

  void requireTargetAndSource(const void* source) const {
    requireTarget();
    if (!source) throw_io_exception(IOError::NoSource);
  }

  void drainInto(IWriter* inner) {
    if (buffer_->empty()) return;
    inner->write(buffer_.get(), 0, kAll);
    // Reached only if the inner writer didn't raise; otherwise the text stays buffered.
    buffer_->clear();
  }

  void makeRoom(size_t count) {
    // An exact fit doesn't drain: with a capacity of 65536 and 65530 units held, 6 more stay, 7
    // more drain first.
    if (buffer_->length() + count > buffer_->capacity()) drainInto(inner_.get());
  }

  void append(std::u16string_view text) {
    makeRoom(text.size());
    buffer_->append(text);
  }

  InterfacePtr<IWriter> inner_;
  InterfacePtr<IStringBuffer> buffer_;
  WString lineEnd_;
};

const ClassEntry<BufferedWriter> kBufferedWriterClass{kBufferedWriterClsid};

}  // namespace

InterfacePtr<IBufferedWriter> create_buffered_writer() {
  return create_instance<IBufferedWriter>(kBufferedWriterClsid);
}

}  // namespace vorn
