#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/source_place.h>

// Raises the commonest exceptions of the family without naming their classes. Code below the `errors` area needs
// this, and so does inline code that wants its cold path out of line.

namespace vorn {

/// The reason of an IOException.
enum class IOError : uint32_t {
  None = 0,
  OutOfBounds = 1,
  NoSource = 2,
  NoTarget = 3,
  CharConversion = 4,
  SourceFault = 5,
  TargetFault = 6,
};

/// The reason of a NumericException.
enum class NumericError : uint32_t {
  None = 0,
  DivideByZero = 1,
  NegativePow = 2,  ///< A negative base with a fractional or very long exponent.
  Overflow = 3,
};

/// IOException without a detail.
[[noreturn]] VORN_API void throw_io_exception(IOError error);

/// NumericException.
[[noreturn]] VORN_API void throw_numeric_exception(NumericError error);

/// ListStreamException.
[[noreturn]] VORN_API void throw_list_stream_exception();

/// IllegalArgumentException that shows the detail, if any, and the place.
[[noreturn]] VORN_API void throw_illegal_argument(std::u16string_view detail = {},
                                                  const SourcePlace& place = std::source_location::current());

/// IllegalArgumentException that shows the text of this module's resource `key` and the place.
[[noreturn]] VORN_API void throw_illegal_argument_text(const char* key,
                                                       const SourcePlace& place = std::source_location::current());

/// IllegalArgumentException for a `condition` that doesn't hold at the given place of this module.
[[noreturn]] VORN_API void throw_illegal_argument_assertion(uint32_t line, const char16_t* sourcePath,
                                                            const char16_t* condition);

/// IllegalStateException for a `condition` that doesn't hold at the given place of this module.
[[noreturn]] VORN_API void throw_illegal_state_assertion(uint32_t line, const char16_t* sourcePath,
                                                         const char16_t* condition);

/// IllegalStateException with the bare text of its class.
[[noreturn]] VORN_API void throw_illegal_state();

/// IllegalStateException that shows the detail, if any, and the place.
[[noreturn]] VORN_API void throw_illegal_state(std::u16string_view detail,
                                               const SourcePlace& place = std::source_location::current());

/// UnsupportedOperationException that shows the detail, if any, and the place.
[[noreturn]] VORN_API void throw_unsupported_operation(std::u16string_view detail = {},
                                                       const SourcePlace& place = std::source_location::current());

}  // namespace vorn
