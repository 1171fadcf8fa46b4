#pragma once

#include <optional>
#include <string_view>

#include <vorn/base/io/failures.h>
#include <vorn/base/string_buffer.h>

namespace vorn {

/// The unit that ends a copy, for the operations that come with and without one.
using StopUnit = std::optional<char16_t>;

inline std::u16string_view units_of(const char16_t* units, size_t n) {
  return n == IStringBuffer::npos ? WString::viewOf(units) : std::u16string_view(units, n);
}

inline std::u16string_view before_stop(std::u16string_view text, StopUnit stop) {
  return stop ? text.substr(0, text.find(*stop)) : text;
}

inline void check_bounds(bool within) {
  if (!within) [[unlikely]] {
    throw_io_exception(IOError::OutOfBounds);
  }
}

/// How many of `n` units from `pos` a text of `length` has. A unit must stand at `pos`.
inline size_t units_from(size_t pos, size_t n, size_t length) {
  check_bounds(pos < length);
  return n < length - pos ? n : length - pos;
}

inline size_t read_units(const IStringBuffer& source, size_t pos, StopUnit stop, char16_t* out, size_t n) {
  return stop ? source.read(pos, *stop, out, n) : source.read(pos, out, n);
}

/// What every string buffer does alike: numbers, booleans, decoding, and the `append` family, which comes down to the
/// two operations that each kind of buffer implements, appendUnits() and appendFrom().
class StringBufferBase : public IStringBuffer {
 public:
  using IStringBuffer::append;
  using IStringBuffer::insert;

  void append(double value) final;
  void append(float value) final;
  void append(uint64_t value) final;
  void append(int64_t value) final;
  void append(uint32_t value) final;
  void append(int32_t value) final;
  void append(uint16_t value) final;
  void append(int16_t value) final;
  void append(uint8_t value) final;
  void append(int8_t value) final;
  void append(bool value) final;

  void insert(size_t pos, double value) final;
  void insert(size_t pos, float value) final;
  void insert(size_t pos, uint64_t value) final;
  void insert(size_t pos, int64_t value) final;
  void insert(size_t pos, uint32_t value) final;
  void insert(size_t pos, int32_t value) final;
  void insert(size_t pos, uint16_t value) final;
  void insert(size_t pos, int16_t value) final;
  void insert(size_t pos, uint8_t value) final;
  void insert(size_t pos, int8_t value) final;
  void insert(size_t pos, bool value) final;

  size_t append(char16_t stop, IStringBuffer* source, size_t pos, size_t n) final {
    return appendFrom(*source, pos, stop, n);
  }
  size_t append(IStringBuffer* source, size_t pos, size_t n) final { return appendFrom(*source, pos, {}, n); }
  size_t append(char16_t stop, const WString& source, size_t pos, size_t n) final {
    return appendUnits(before_stop(sourcePart(source, pos, n), stop));
  }
  size_t append(const WString& source, size_t pos, size_t n) final { return appendUnits(sourcePart(source, pos, n)); }
  size_t append(char16_t stop, const char16_t* units, size_t n) final;
  size_t append(const char16_t* units, size_t n) final { return appendUnits(units_of(units, n)); }
  void append(char16_t unit) final { appendUnits({&unit, 1}); }

  /// Accepts `npos` for zero-terminated bytes, and lets ConverterException through.
  size_t append(StreamConverterToUnicode& converter, const char* bytes, size_t n) override;

 protected:
  explicit StringBufferBase(IStringFormatter* formatter) : formatter_(formatter) {}

  IStringFormatter* formatter() const noexcept { return formatter_.get(); }

  /// Appends the units and returns their number.
  virtual size_t appendUnits(std::u16string_view units) = 0;
  /// Appends up to `n` units of `source` from `pos`, which the source must hold, up to `stop` if there is one.
  virtual size_t appendFrom(const IStringBuffer& source, size_t pos, StopUnit stop, size_t n) = 0;
  /// The part of a source string that a copy of `n` units from `pos` takes, as far as the string holds them. The
  /// kinds of buffer differ in whether `pos` may be the string's length.
  virtual std::u16string_view sourcePart(const WString& source, size_t pos, size_t n) const = 0;

 private:
  template <class T>
  void appendValue(T value);
  template <class T>
  void insertValue(size_t pos, T value);
  template <class Convert>
  void appendConverted(Convert convert);

  InterfacePtr<IStringFormatter> formatter_;
};

}  // namespace vorn
