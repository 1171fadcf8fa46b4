#pragma once

#include <cstdarg>
#include <type_traits>

#include <vorn/base/strings.h>

// Formatted output, whatever the locale. The grammar is that of `printf`, with these differences:
//
// - `%s` and `%c` take text of the format's own width. A null text prints "(null)".
// - Integers have 32 bits, with `l` and `ll` too. `h` selects 16 bits; `I64`, `L` and a bare `I` select 64.
// - An exponent has at least three digits: "1.500000e+003".
// - `%p` prints 16 upper-case hexadecimal digits.
// - The flag `0` pads texts as well as numbers.
// - There are no `a`, `A` and `F` conversions, and no positional arguments.
// - A character that doesn't belong in a conversion ends it and is printed in its stead: "%5k" prints "k".
//
// Each function returns the number of units written. Neither the format nor an argument may lie inside the
// destination. As `%n` writes through its argument, a format must never come from outside.

namespace vorn {

struct IStringBuffer;
struct IWriter;

/// Append to `out`.
VORN_API int string_printf(CString& out, const char* format, ...);
VORN_API int string_printf(WString& out, const char16_t* format, ...);
VORN_API int string_printf(IStringBuffer* out, const char16_t* format, ...);
VORN_API int writer_printf(IWriter* out, const char16_t* format, ...);

/// The same, leaving `arguments` behind the last one used.
VORN_API int string_vprintf(CString& out, const char* format, va_list& arguments);
VORN_API int string_vprintf(WString& out, const char16_t* format, va_list& arguments);
VORN_API int writer_printf(IWriter* out, const char16_t* format, va_list& arguments);

/// Store at most `size` units, and a terminator only if there is room left for it. If the text is longer than `size`,
/// the result is -1. `buffer` may be null when `size` is 0.
VORN_API int string_nprintf(char* buffer, size_t size, const char* format, ...);
VORN_API int string_nprintf(char16_t* buffer, size_t size, const char16_t* format, ...);

/// Store the text and a terminator in a buffer that the caller knows to be large enough.
VORN_API int string_printf(char* buffer, const char* format, ...);
VORN_API int string_printf(char16_t* buffer, const char16_t* format, ...);

/// A string or a view can't travel through "...": pass `c_str()`.
template <class... Arguments>
concept AnyOfClassType = (std::is_class_v<Arguments> || ...);

template <class Out, class Ch, class... Arguments>
  requires AnyOfClassType<Arguments...>
int string_printf(Out&& out, const Ch* format, const Arguments&...) = delete;

template <class Ch, class... Arguments>
  requires AnyOfClassType<Arguments...>
int string_nprintf(Ch* buffer, size_t size, const Ch* format, const Arguments&...) = delete;

template <class... Arguments>
  requires AnyOfClassType<Arguments...>
int writer_printf(IWriter* out, const char16_t* format, const Arguments&...) = delete;

}  // namespace vorn
