#pragma once

#include <tsu/export.h>
#include <vorn/base/io/reader.h>
#include <vorn/buffers/string_reader.h>

namespace vorn {

/// Forwards to a borrowed IReader, which it must have before anything is read.
class VORN_API BaseInputStream {
 public:
  BaseInputStream() = default;

  IReader* reader() const noexcept { return reader_; }

  size_t read(char16_t stop, IStringBuffer* out, size_t count) { return reader_->read(stop, out, count); }
  size_t read(IStringBuffer* out, size_t count) { return reader_->read(out, count); }
  size_t read(char16_t stop, char16_t* buffer, size_t count) { return reader_->read(stop, buffer, count); }
  size_t read(char16_t* buffer, size_t count) { return reader_->read(buffer, count); }
  char16_t read() { return reader_->read(); }
  char16_t peek() { return reader_->peek(); }
  size_t skip(size_t count) { return reader_->skip(count); }
  bool eof() { return reader_->eof(); }

  BaseInputStream& operator>>(BaseInputStream& (*manipulator)(BaseInputStream&)) { return manipulator(*this); }

 protected:
  explicit BaseInputStream(IReader* reader) noexcept : reader_(reader) {}

  void open(IReader* reader) noexcept { reader_ = reader; }
  void close() noexcept { reader_ = nullptr; }

 private:
  IReader* reader_ = nullptr;
};

/// Reads a string or a string buffer. Copies share one position.
///
/// Opening needs a current process; without one, or without a buffer, it raises IOException.
class VORN_API StringInputStream : public BaseInputStream {
 public:
  StringInputStream() = default;
  StringInputStream(const StringInputStream&) = default;
  StringInputStream(StringInputStream&& other) noexcept { *this = std::move(other); }
  StringInputStream& operator=(const StringInputStream&) = default;
  StringInputStream& operator=(StringInputStream&& other) noexcept;

  void open(const WString& text);
  void open(IStringBuffer* buffer);
  void close();

  /// Borrowed; null when the stream isn't open.
  IStringBuffer* buffer() const { return owned_ ? owned_->buffer() : nullptr; }

 private:
  void hold(InterfacePtr<IStringReader> reader) noexcept;
  InterfacePtr<IStringReader> letGo() noexcept;

  InterfacePtr<IStringReader> owned_;
};

}  // namespace vorn
