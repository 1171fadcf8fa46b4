#include <algorithm>
#include <limits>

#include <vorn/base/io/writer.h>
#include <vorn/base/string_buffer.h>
#include <vorn/text/printf.h>

#include "text/format_engine.h"

namespace vorn {
namespace {

constexpr size_t kUnlimited = std::numeric_limits<int32_t>::max();

/// Keeps as much of the output as fits into an array.
template <class Ch>
class ArraySink {
 public:
  ArraySink(Ch* array, size_t capacity) : next_(array), room_(capacity) {}

  bool overflowed() const { return overflowed_; }
  void put(Ch unit) {
    if (claim(1) == 1) *next_++ = unit;
  }
  void write(std::basic_string_view<Ch> text) { next_ = std::copy_n(text.data(), claim(text.size()), next_); }
  void fill(size_t count, Ch unit) { next_ = std::fill_n(next_, claim(count), unit); }

  void terminateIfRoom() {
    if (next_ && room_ > 0) *next_ = Ch();
  }

 private:
  /// How many of `wanted` units may be stored.
  size_t claim(size_t wanted) {
    const size_t granted = std::min(wanted, room_);
    overflowed_ |= granted < wanted;
    room_ -= granted;
    return granted;
  }

  Ch* next_;
  size_t room_;
  bool overflowed_ = false;
};

template <class Ch>
struct StringSink {
  tsu::BasicString<Ch>& out;

  static bool overflowed() { return false; }
  void put(Ch unit) { out.push_back(unit); }
  void write(std::basic_string_view<Ch> text) { out.append(text); }
  void fill(size_t count, Ch unit) { out.append(count, unit); }
};

void send(IStringBuffer* out, auto... text) { out->append(text...); }
void send(IWriter* out, auto... text) { out->write(text...); }

template <class Interface>
struct InterfaceSink {
  Interface* out;

  static bool overflowed() { return false; }
  void put(char16_t unit) { send(out, unit); }
  void write(std::u16string_view text) { send(out, text.data(), text.size()); }
  void fill(size_t count, char16_t unit) {
    for (size_t i = 0; i < count; ++i) put(unit);
  }
};

/// An argument list that is ended even when a sink throws.
struct Arguments {
  ~Arguments() { va_end(list); }

  va_list list;
};

template <class Ch>
int print_to_array(Ch* array, size_t size, const Ch* format, va_list& arguments) {
  ArraySink sink(array, static_cast<size_t>(std::max(static_cast<int32_t>(size), 0)));
  const int count = format_engine(sink, format, arguments);
  sink.terminateIfRoom();
  return count;
}

}  // namespace

int string_vprintf(CString& out, const char* format, va_list& arguments) {
  return format_engine(StringSink<char>{out}, format, arguments);
}

int string_vprintf(WString& out, const char16_t* format, va_list& arguments) {
  return format_engine(StringSink<char16_t>{out}, format, arguments);
}

int writer_printf(IWriter* out, const char16_t* format, va_list& arguments) {
  return format_engine(InterfaceSink<IWriter>{out}, format, arguments);
}

int string_printf(CString& out, const char* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return string_vprintf(out, format, arguments.list);
}

int string_printf(WString& out, const char16_t* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return string_vprintf(out, format, arguments.list);
}

int string_printf(IStringBuffer* out, const char16_t* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return format_engine(InterfaceSink<IStringBuffer>{out}, format, arguments.list);
}

int writer_printf(IWriter* out, const char16_t* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return writer_printf(out, format, arguments.list);
}

int string_nprintf(char* buffer, size_t size, const char* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return print_to_array(buffer, size, format, arguments.list);
}

int string_nprintf(char16_t* buffer, size_t size, const char16_t* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return print_to_array(buffer, size, format, arguments.list);
}

int string_printf(char* buffer, const char* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return print_to_array(buffer, kUnlimited, format, arguments.list);
}

int string_printf(char16_t* buffer, const char16_t* format, ...) {
  Arguments arguments;
  va_start(arguments.list, format);
  return print_to_array(buffer, kUnlimited, format, arguments.list);
}

}  // namespace vorn
