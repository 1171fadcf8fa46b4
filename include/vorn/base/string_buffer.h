#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

class StreamConverterFromUnicode;
class StreamConverterToUnicode;
struct IStringBufferReader;

/// A growable UTF-16 text. <vorn/buffers/string_buffers.h> makes the two kinds and says where they differ.
///
/// Positions and counts are in code units. A count is cut to what the source holds; `npos` means all of it, which for
/// a pointer is up to the terminating zero. A `stop` unit ends a copy and is itself neither copied nor consumed. A
/// position at which no unit stands raises IOException (out of bounds) and changes nothing.
struct IStringBuffer : IUnknown {
  static constexpr GUID kIid = "1f749c68-c801-426d-b7a9-80b128f08e3c"_guid;
  static constexpr size_t npos = static_cast<size_t>(-1);

  virtual bool empty() const = 0;
  virtual size_t length() const = 0;
  /// Cuts the text, or lengthens it with zero units.
  virtual void resize(size_t n) = 0;
  virtual size_t capacity() const = 0;
  /// Makes room for at least `n` units in all.
  virtual void reserve(size_t n) = 0;
  /// Gives back unused memory where the kind of buffer can.
  virtual void compact() = 0;

  /// Appends the value through the buffer's IStringFormatter; without one, as a decimal number, "true" or "false".
  virtual void append(double value) = 0;
  virtual void append(float value) = 0;
  virtual void append(uint64_t value) = 0;
  virtual void append(int64_t value) = 0;
  virtual void append(uint32_t value) = 0;
  virtual void append(int32_t value) = 0;
  virtual void append(uint16_t value) = 0;
  virtual void append(int16_t value) = 0;
  virtual void append(uint8_t value) = 0;
  virtual void append(int8_t value) = 0;
  virtual void append(bool value) = 0;

  /// Decodes `n` bytes, appends the text and returns the bytes consumed. An incomplete character at the end waits in
  /// the converter for the next call; null `bytes` flush it.
  virtual size_t append(StreamConverterToUnicode& converter, const char* bytes, size_t n) = 0;

  /// These return the number of units appended.
  virtual size_t append(char16_t stop, IStringBuffer* source, size_t pos, size_t n) = 0;
  virtual size_t append(IStringBuffer* source, size_t pos, size_t n) = 0;
  virtual size_t append(char16_t stop, const WString& source, size_t pos, size_t n) = 0;
  virtual size_t append(const WString& source, size_t pos, size_t n) = 0;
  virtual size_t append(char16_t stop, const char16_t* units, size_t n) = 0;
  virtual size_t append(const char16_t* units, size_t n = npos) = 0;
  virtual void append(char16_t unit) = 0;
  size_t append(std::u16string_view text) { return append(text.data(), text.size()); }

  /// Inserts the value, written as `append` writes it.
  virtual void insert(size_t pos, double value) = 0;
  virtual void insert(size_t pos, float value) = 0;
  virtual void insert(size_t pos, uint64_t value) = 0;
  virtual void insert(size_t pos, int64_t value) = 0;
  virtual void insert(size_t pos, uint32_t value) = 0;
  virtual void insert(size_t pos, int32_t value) = 0;
  virtual void insert(size_t pos, uint16_t value) = 0;
  virtual void insert(size_t pos, int16_t value) = 0;
  virtual void insert(size_t pos, uint8_t value) = 0;
  virtual void insert(size_t pos, int8_t value) = 0;
  virtual void insert(size_t pos, bool value) = 0;

  virtual void insert(size_t pos, IStringBuffer* source, size_t sourcePos, size_t n) = 0;
  virtual void insert(size_t pos, const WString& source, size_t sourcePos, size_t n) = 0;
  virtual void insert(size_t pos, const char16_t* units, size_t n) = 0;
  virtual void insert(size_t pos, char16_t unit) = 0;

  /// A stray pointer would otherwise be written as "true".
  void append(const void*) = delete;
  void insert(size_t, const void*) = delete;

  virtual void clear() = 0;
  virtual void erase(size_t pos, size_t n) = 0;

  /// Appends up to `n` units from `pos` to `target` and returns their number.
  virtual size_t copyTo(size_t pos, char16_t stop, IStringBuffer* target, size_t n) const = 0;
  virtual size_t copyTo(size_t pos, IStringBuffer* target, size_t n) const = 0;

  /// Copies up to `n` units from `pos`, without a terminator, and returns their number.
  virtual size_t read(size_t pos, char16_t stop, char16_t* out, size_t n) const = 0;
  virtual size_t read(size_t pos, char16_t* out, size_t n) const = 0;

  /// A new buffer of the same kind, with the same formatter.
  virtual InterfacePtr<IStringBuffer> substr(size_t pos, char16_t stop, size_t n) const = 0;
  virtual InterfacePtr<IStringBuffer> substr(size_t pos, size_t n) const = 0;

  virtual WString str() const = 0;
  virtual char16_t at(size_t pos) const = 0;
  virtual void setAt(size_t pos, char16_t unit) = 0;

  /// Replaces up to `n` units at `pos`.
  virtual void replace(size_t pos, size_t n, IStringBuffer* source, size_t sourcePos, size_t sourceCount) = 0;
  virtual void replace(size_t pos, size_t n, const WString& source, size_t sourcePos, size_t sourceCount) = 0;
  virtual void replace(size_t pos, size_t n, const char16_t* units, size_t count) = 0;

  /// Encodes up to `n` units from `pos` into `out`, advances `pos` past those consumed and returns the bytes written.
  /// The converter is not flushed. Throws ConverterException for text that it refuses.
  virtual size_t encode(StreamConverterFromUnicode& converter, size_t& pos, char* out, size_t outSize,
                        size_t n) const = 0;

  /// A cursor that stands at `pos` and keeps this buffer alive; see <vorn/buffers/string_reader.h>.
  virtual InterfacePtr<IStringBufferReader> createReader(size_t pos) = 0;
};

/// Takes over the writing of numbers and booleans for a buffer. Each operation writes `value` into `target` through
/// the target's text operations: at `pos`, or at the end when that is IStringBuffer::npos.
struct IStringFormatter : IUnknown {
  static constexpr GUID kIid = "5c0d6a0e-93b7-4f52-8e1d-27a4c6f0b9d3"_guid;

  virtual void format(IStringBuffer* target, double value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, float value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, uint64_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, int64_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, uint32_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, int32_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, uint16_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, int16_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, uint8_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, int8_t value, size_t pos) = 0;
  virtual void format(IStringBuffer* target, bool value, size_t pos) = 0;
};

}  // namespace vorn
