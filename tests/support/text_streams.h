#pragma once

#include <algorithm>
#include <string_view>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/io/writer.h>
#include <vorn/base/string_buffer.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>

namespace vorn::test {

/// A reader over a copy of a text. It lives on the stack and needs no process.
class TextSource final : public ImplementsOwned<TextSource, IReader> {
 public:
  explicit TextSource(std::u16string_view text) : text_(text), rest_(text_) {}
  TextSource(const TextSource&) = delete;

  /// What has not been consumed.
  WString rest() const { return WString(rest_); }

  size_t read(char16_t stop, IStringBuffer* out, size_t count) override { return read(out, before(stop, count)); }
  size_t read(IStringBuffer* out, size_t count) override { return out->append(take(count)); }
  size_t read(char16_t stop, char16_t* buffer, size_t count) override { return read(buffer, before(stop, count)); }
  size_t read(char16_t* buffer, size_t count) override { return take(count).copy(buffer, count); }
  char16_t read() override { return eof() ? kEnd : take(1).front(); }
  char16_t peek() override { return eof() ? kEnd : rest_.front(); }
  size_t skip(size_t count) override { return take(count).size(); }
  bool eof() override { return rest_.empty(); }

 private:
  size_t before(char16_t stop, size_t count) const { return std::min(count, rest_.substr(0, count).find(stop)); }

  std::u16string_view take(size_t count) {
    const std::u16string_view taken = rest_.substr(0, count);
    rest_.remove_prefix(taken.size());
    return taken;
  }

  const WString text_;
  std::u16string_view rest_;
};

/// A writer that collects its text. It lives on the stack and needs no process.
class TextSink final : public ImplementsOwned<TextSink, IWriter> {
 public:
  using IWriter::write;
  void write(IStringBuffer* source, size_t offset, size_t count) override {
    text += source->str().substr(offset, count);
  }
  void write(const char16_t* units, size_t count) override {
    text += count == kAll ? units : std::u16string_view(units, count);
  }
  void write(char16_t unit) override { text += unit; }
  void flush() override { ++flushes; }

  WString text;
  int flushes = 0;
};

/// What `write` writes to the IWriter* that it is given.
WString written_by(auto write) {
  TextSink sink;
  write(&sink);
  return sink.text;
}

/// The library's own reader, for where a TextSource can't be kept alive.
inline InterfacePtr<IReader> reader_of(const WString& text) { return create_std_string_buffer(text)->createReader(0); }

}  // namespace vorn::test
