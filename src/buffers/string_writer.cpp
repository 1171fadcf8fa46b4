/*
 * Appends text to one string buffer that open attaches and close detaches. The writes, and flush
 * too, reach the buffer through target(), which throws a NoTarget error when none is attached.
 * Callers obtain the writer by its class id and see only the interface.
 */
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_writer.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

class StringWriter final : public ImplementsAggregatable<StringWriter, IStringWriter> {
 public:
  void write(IStringBuffer* text, size_t offset, size_t n) override { target().append(text, offset, n); }
  void write(const char16_t* text, size_t n) override { target().append(text, n); }
  void write(char16_t unit) override { target().append(unit); }
  void flush() override { target(); }

  void open(IStringBuffer* buffer) override {
    // A null argument gives the writer a new buffer of its own, which close later hands to the
    // caller.
    buffer_ = buffer ? InterfacePtr<IStringBuffer>(buffer) : create_string_buffer();
  }

  InterfacePtr<IStringBuffer> close() override { return std::exchange(buffer_, nullptr); }
  IStringBuffer* buffer() override { return buffer_.get(); }

 private:
  IStringBuffer& target() const {
    if (!buffer_) throw_io_exception(IOError::NoTarget);
    return *buffer_;
  }

  InterfacePtr<IStringBuffer> buffer_;
};

const ClassEntry<StringWriter> kStringWriterClass{kStringWriterClsid};

}  // namespace

InterfacePtr<IStringWriter> create_string_buffer_writer() { return create_instance<IStringWriter>(kStringWriterClsid); }

}  // namespace vorn
