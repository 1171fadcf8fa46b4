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

/// What every string buffer does alike: numbers, booleans, stop units in arrays, and decoding.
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

  size_t append(char16_t stop, const char16_t* units, size_t n) final;

  /// Accepts `npos` for zero-terminated bytes, and lets ConverterException through.
  size_t append(StreamConverterToUnicode& converter, const char* bytes, size_t n) override;

 protected:
  explicit StringBufferBase(IStringFormatter* formatter) : formatter_(formatter) {}

  IStringFormatter* formatter() const noexcept { return formatter_.get(); }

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
