#include "buffers/string_buffer_base.h"

#include <cstring>
#include <type_traits>

#include <vorn/locale/stream_converter.h>
#include <vorn/text/number_text.h>

namespace vorn {
namespace {

constexpr size_t kDecodedBlockUnits = 8192;

template <class T>
WString plain_text(T value) {
  WString text;
  if constexpr (std::is_same_v<T, bool>) {
    text = value ? u"true" : u"false";
  } else if constexpr (std::is_floating_point_v<T>) {
    string_dto(value, text);
  } else if constexpr (std::is_signed_v<T>) {
    string_i64to(value, text, 10);
  } else {
    string_ui64to(value, text, 10);
  }
  return text;
}

}  // namespace

template <class T>
void StringBufferBase::appendValue(T value) {
  if (formatter_) {
    formatter_->format(this, value, npos);
  } else {
    append(plain_text(value).view());
  }
}

template <class T>
void StringBufferBase::insertValue(size_t pos, T value) {
  if (formatter_) {
    formatter_->format(this, value, pos);
  } else {
    insert(pos, plain_text(value), 0, npos);
  }
}

void StringBufferBase::append(double value) { appendValue(value); }
void StringBufferBase::append(float value) { appendValue(value); }
void StringBufferBase::append(uint64_t value) { appendValue(value); }
void StringBufferBase::append(int64_t value) { appendValue(value); }
void StringBufferBase::append(uint32_t value) { appendValue(value); }
void StringBufferBase::append(int32_t value) { appendValue(value); }
void StringBufferBase::append(uint16_t value) { appendValue(value); }
void StringBufferBase::append(int16_t value) { appendValue(value); }
void StringBufferBase::append(uint8_t value) { appendValue(value); }
void StringBufferBase::append(int8_t value) { appendValue(value); }
void StringBufferBase::append(bool value) { appendValue(value); }

void StringBufferBase::insert(size_t pos, double value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, float value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, uint64_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, int64_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, uint32_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, int32_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, uint16_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, int16_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, uint8_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, int8_t value) { insertValue(pos, value); }
void StringBufferBase::insert(size_t pos, bool value) { insertValue(pos, value); }

size_t StringBufferBase::append(char16_t stop, const char16_t* units, size_t n) {
  const bool terminated = n == npos;
  size_t count = 0;
  while (count < n && units[count] != stop && !(terminated && units[count] == 0)) ++count;
  return append(units, count);
}

/// Calls `convert` with room for a block until it reports that it has no more to write. Having taken every byte is not
/// enough: the converter may still hold the second half of a surrogate pair.
template <class Convert>
void StringBufferBase::appendConverted(Convert convert) {
  char16_t block[kDecodedBlockUnits];
  for (bool finished = false; !finished;) {
    char16_t* end = block;
    try {
      finished = convert(&end, kDecodedBlockUnits);
    } catch (...) {
      append(block, static_cast<size_t>(end - block));
      throw;
    }
    append(block, static_cast<size_t>(end - block));
  }
}

size_t StringBufferBase::append(StreamConverterToUnicode& converter, const char* bytes, size_t n) {
  if (!bytes) {
    if (converter.pending() != 0) {
      appendConverted([&](char16_t** out, size_t room) { return converter.flushSubstituting(out, room); });
    }
    return 0;
  }
  const char* const end = bytes + (n == npos ? std::strlen(bytes) : n);
  const char* next = bytes;
  appendConverted(
      [&](char16_t** out, size_t room) { return converter.widen(&next, static_cast<size_t>(end - next), out, room); });
  return static_cast<size_t>(next - bytes);
}

}  // namespace vorn
