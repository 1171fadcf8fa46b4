#pragma once

#include <string_view>
#include <type_traits>

#include <tsu/export.h>
#include <vorn/base/io/writer.h>
#include <vorn/buffers/string_writer.h>
#include <vorn/text/stream_text.h>

namespace vorn {

/// Forwards to a borrowed IWriter, which it must have before anything is written.
///
/// `<<` writes numbers as to_stream does, but texts and single units bare.
class VORN_API BaseOutputStream {
 public:
  BaseOutputStream() = default;
  BaseOutputStream(const BaseOutputStream&) = default;
  BaseOutputStream& operator=(const BaseOutputStream&) = default;
  virtual ~BaseOutputStream() = default;

  IWriter* writer() const noexcept { return writer_; }

  void write(char16_t unit) { writer_->write(unit); }
  void write(const char16_t* text, size_t count) { writer_->write(text, count); }
  void write(IStringBuffer* text, size_t offset, size_t count) { writer_->write(text, offset, count); }
  void write(std::u16string_view text) { writer_->write(text); }
  void flush() { writer_->flush(); }

  template <class Number>
    requires std::is_arithmetic_v<Number>
  BaseOutputStream& operator<<(Number value) {
    to_stream(writer_, value);
    return *this;
  }
  BaseOutputStream& operator<<(char16_t unit) {
    write(unit);
    return *this;
  }
  BaseOutputStream& operator<<(std::u16string_view text) {
    write(text);
    return *this;
  }
  BaseOutputStream& operator<<(const char16_t* text) {
    write(text, IWriter::kAll);
    return *this;
  }
  BaseOutputStream& operator<<(IStringBuffer* text) {
    write(text, 0, IWriter::kAll);
    return *this;
  }
  BaseOutputStream& operator<<(BaseOutputStream& (*manipulator)(BaseOutputStream&)) { return manipulator(*this); }

 protected:
  explicit BaseOutputStream(IWriter* writer) noexcept : writer_(writer) {}

  void open(IWriter* writer) noexcept { writer_ = writer; }
  void close() noexcept { writer_ = nullptr; }

 private:
  IWriter* writer_ = nullptr;
};

/// Appends to a string buffer. Copies share the buffer.
///
/// Opening needs a current process, and raises IOException without one.
class VORN_API StringOutputStream : public BaseOutputStream {
 public:
  StringOutputStream() = default;
  StringOutputStream(const StringOutputStream&) = default;
  StringOutputStream(StringOutputStream&& other) noexcept { *this = std::move(other); }
  StringOutputStream& operator=(const StringOutputStream&) = default;
  StringOutputStream& operator=(StringOutputStream&& other) noexcept;

  /// Writes into a new buffer that starts with `initial`.
  void open(const WString& initial);
  /// Null stands for a new, empty buffer.
  void open(IStringBuffer* buffer = nullptr);
  /// Gives up the buffer; null when the stream isn't open.
  InterfacePtr<IStringBuffer> close();

  /// Borrowed; null when the stream isn't open.
  IStringBuffer* buffer() const { return owned_ ? owned_->buffer() : nullptr; }

 private:
  void hold(InterfacePtr<IStringWriter> writer) noexcept;
  InterfacePtr<IStringWriter> letGo() noexcept;

  InterfacePtr<IStringWriter> owned_;
};

/// Prints into a borrowed writer, and flushes it at the end. Flush earlier to learn of a failure.
class VORN_API FormattedOutputStream : public BaseOutputStream {
 public:
  explicit FormattedOutputStream(IWriter* writer) noexcept : BaseOutputStream(writer) {}
  FormattedOutputStream(const FormattedOutputStream&) = default;
  ~FormattedOutputStream() override;

  /// Formats as writer_printf does, and returns the number of units written.
  int printf(const char16_t* format, ...);
};

}  // namespace vorn
