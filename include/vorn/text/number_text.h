#pragma once

#include <cstdint>

#include <vorn/base/strings.h>

// Numbers as text and back, whatever the locale: the forms used in stored data, identifiers and messages.

namespace vorn {

struct IStringBuffer;

/// Writes an integer in a radix from 2 to 36 (any other counts as 10), with letters in lower case. Only radix 10 has a
/// minus sign; the others show the two's complement.
///
///     string_lto(-255, name);      // appends "-255"
///     string_lto(-255, 16);        // returns "ffffff01"
template <class Integer>
struct VORN_API IntegerFormatter {
  /// The longest text, without its terminator.
  static constexpr size_t kMaxLength = 8 * sizeof(Integer);

  WString operator()(Integer value, int radix = 10) const;

  /// These store the text and a terminator, and return `buffer`.
  char* operator()(Integer value, char* buffer, int radix = 10) const;
  char16_t* operator()(Integer value, char16_t* buffer, int radix = 10) const;

  /// These append the text, and return `out`.
  CString& operator()(Integer value, CString& out, int radix = 10) const;
  WString& operator()(Integer value, WString& out, int radix = 10) const;
  IStringBuffer* operator()(Integer value, IStringBuffer* out, int radix = 10) const;
};

extern template struct IntegerFormatter<int32_t>;
extern template struct IntegerFormatter<uint32_t>;
extern template struct IntegerFormatter<int64_t>;
extern template struct IntegerFormatter<uint64_t>;

inline constexpr IntegerFormatter<int32_t> string_ito;
inline constexpr IntegerFormatter<uint32_t> string_uito;
inline constexpr IntegerFormatter<int32_t> string_lto;
inline constexpr IntegerFormatter<uint32_t> string_ulto;
inline constexpr IntegerFormatter<int64_t> string_i64to;
inline constexpr IntegerFormatter<uint64_t> string_ui64to;

/// Read white space, a sign (the signed forms only) and ASCII decimal digits. A value that doesn't fit wraps around.
/// `*end` is set behind the last digit; without a digit it is set to `text`, and the result is 0.
VORN_API int32_t string_tol(const char* text, const char** end = nullptr) noexcept;
VORN_API int32_t string_tol(const char16_t* text, const char16_t** end = nullptr) noexcept;
VORN_API uint32_t string_toul(const char* text, const char** end = nullptr) noexcept;
VORN_API uint32_t string_toul(const char16_t* text, const char16_t** end = nullptr) noexcept;
VORN_API int64_t string_toi64(const char* text, const char** end = nullptr) noexcept;
VORN_API int64_t string_toi64(const char16_t* text, const char16_t** end = nullptr) noexcept;
VORN_API uint64_t string_toui64(const char* text, const char** end = nullptr) noexcept;
VORN_API uint64_t string_toui64(const char16_t* text, const char16_t** end = nullptr) noexcept;

/// Reads white space, a sign, digits, a point, digits and an exponent, any of which may be missing, and returns the
/// nearest double: an infinity or zero outside the range. `*end` is set behind all that was read, even if no digit was.
VORN_API double string_tod(const char* text, const char** end = nullptr) noexcept;
VORN_API double string_tod(const char16_t* text, const char16_t** end = nullptr) noexcept;

/// The compact form of stored doubles: up to 16 significant digits, with an exponent wherever padding zeros would be
/// needed: "1234.5", "1e2", "1.25e-2". Infinity is "1e999", which reads back as such; a NaN is "nan", which doesn't.
VORN_API WString string_dto(double value);
/// Appends the same text, and returns `out`.
VORN_API WString& string_dto(double value, WString& out);

}  // namespace vorn
