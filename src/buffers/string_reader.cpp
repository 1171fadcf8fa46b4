#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

class StringReader final : public ImplementsAggregatable<StringReader, IStringReader> {
 public:
  size_t read(char16_t stop, IStringBuffer* out, size_t n) override { return cursor().read(stop, out, n); }
  size_t read(IStringBuffer* out, size_t n) override { return cursor().read(out, n); }
  size_t read(char16_t stop, char16_t* out, size_t n) override { return cursor().read(stop, out, n); }
  size_t read(char16_t* out, size_t n) override { return cursor().read(out, n); }
  char16_t read() override { return cursor().read(); }
  char16_t peek() override { return cursor().peek(); }
  size_t skip(size_t n) override { return cursor().skip(n); }
  bool eof() override { return !cursor_ || cursor_->eof(); }

  void open(IStringBuffer* buffer) override {
    if (!buffer) throw_io_exception(IOError::NoSource);
    cursor_ = buffer->createReader(0);
  }

  void close() override { cursor_ = nullptr; }
  IStringBuffer* buffer() override { return cursor().buffer(); }

 private:
  IStringBufferReader& cursor() const {
    if (!cursor_) throw_io_exception(IOError::NoSource);
    return *cursor_;
  }

  InterfacePtr<IStringBufferReader> cursor_;
};

const ClassEntry<StringReader> kStringReaderClass{kStringReaderClsid};

}  // namespace

InterfacePtr<IStringReader> create_string_buffer_reader() { return create_instance<IStringReader>(kStringReaderClsid); }

}  // namespace vorn
