#pragma once

#include <tsu/export.h>

// Classes, case and digit values of single code units, as Unicode defines them and whatever the locale.
//
// A surrogate is judged alone. The 8-bit forms know ASCII only: a byte above 0x7F is in no class and has no case.

namespace vorn {

namespace detail {

constexpr char16_t kCaseDistance = u'a' - u'A';  // The same in ASCII and in basic Cyrillic.

constexpr bool in_range(char16_t unit, char16_t first, char16_t last) {
  return static_cast<unsigned>(unit - first) <= static_cast<unsigned>(last - first);
}

/// ASCII and U+0410 to U+044F, whose case is plain arithmetic.
constexpr bool has_basic_case(char16_t unit) { return unit < 0x80 || in_range(unit, u'А', u'я'); }

constexpr char16_t basic_upper(char16_t unit) {
  return in_range(unit, u'a', u'z') || in_range(unit, u'а', u'я') ? static_cast<char16_t>(unit - kCaseDistance) : unit;
}

constexpr char16_t basic_lower(char16_t unit) {
  return in_range(unit, u'A', u'Z') || in_range(unit, u'А', u'Я') ? static_cast<char16_t>(unit + kCaseDistance) : unit;
}

VORN_API bool unicode_is_space(char16_t unit) noexcept;
VORN_API char16_t unicode_upper(char16_t unit) noexcept;
VORN_API char16_t unicode_lower(char16_t unit) noexcept;
VORN_API int unicode_digit(char16_t unit) noexcept;

}  // namespace detail

constexpr bool is_ascii(char16_t unit) { return unit < 0x80; }
constexpr bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

/// Unlike `is_digit`, refuses the digits of other scripts.
constexpr bool is_ascii_digit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

/// Space, tab, line feed or carriage return: all that may stand before a stored number.
constexpr bool is_plain_space(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r'; }

/// The value of a decimal digit, of any script in the UTF-16 form; -1 for anything else.
constexpr int digit(char byte) { return byte >= '0' && byte <= '9' ? byte - '0' : -1; }
inline int digit(char16_t unit) noexcept {
  return is_ascii(unit) ? digit(static_cast<char>(unit)) : detail::unicode_digit(unit);
}

/// As `digit`, with the letters A to F in either case; the UTF-16 form takes their fullwidth forms too.
constexpr int xdigit(char byte) {
  if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
  return byte >= 'A' && byte <= 'F' ? byte - 'A' + 10 : digit(byte);
}
VORN_API int xdigit(char16_t unit) noexcept;

/// The digit for a value, letters in lower case; NUL if there is none.
constexpr char for_digit(unsigned value) { return value < 10 ? static_cast<char>('0' + value) : '\0'; }
constexpr char for_xdigit(unsigned value) {
  return value >= 10 && value < 16 ? static_cast<char>('a' + value - 10) : for_digit(value);
}

/// White space includes the separators 0x1C to 0x1F and the no-break spaces.
constexpr bool is_space(char byte) { return (byte >= '\t' && byte <= '\r') || (byte >= '\x1C' && byte <= ' '); }
inline bool is_space(char16_t unit) noexcept {
  return is_ascii(unit) ? is_space(static_cast<char>(unit)) : detail::unicode_is_space(unit);
}

constexpr bool is_digit(char byte) { return digit(byte) >= 0; }
inline bool is_digit(char16_t unit) noexcept { return digit(unit) >= 0; }

constexpr bool is_xdigit(char byte) { return xdigit(byte) >= 0; }
inline bool is_xdigit(char16_t unit) noexcept { return xdigit(unit) >= 0; }

VORN_API bool is_cntrl(char byte) noexcept;
VORN_API bool is_cntrl(char16_t unit) noexcept;
VORN_API bool is_upper(char byte) noexcept;
VORN_API bool is_upper(char16_t unit) noexcept;
VORN_API bool is_lower(char byte) noexcept;
VORN_API bool is_lower(char16_t unit) noexcept;
VORN_API bool is_title(char16_t unit) noexcept;
VORN_API bool is_punct(char byte) noexcept;
VORN_API bool is_punct(char16_t unit) noexcept;
VORN_API bool is_alpha(char byte) noexcept;
VORN_API bool is_alpha(char16_t unit) noexcept;
VORN_API bool is_alnum(char byte) noexcept;
VORN_API bool is_alnum(char16_t unit) noexcept;
VORN_API bool is_print(char byte) noexcept;
VORN_API bool is_print(char16_t unit) noexcept;
VORN_API bool is_graph(char byte) noexcept;
VORN_API bool is_graph(char16_t unit) noexcept;

/// Not overloaded, so these two can be handed to a search algorithm by name.
inline bool is_not_space(char16_t unit) noexcept { return !is_space(unit); }
inline bool is_not_alnum(char16_t unit) noexcept { return !is_alnum(unit); }

constexpr char to_upper(char byte) { return static_cast<char>(detail::basic_upper(static_cast<unsigned char>(byte))); }
inline char16_t to_upper(char16_t unit) noexcept {
  return detail::has_basic_case(unit) ? detail::basic_upper(unit) : detail::unicode_upper(unit);
}

constexpr char to_lower(char byte) { return static_cast<char>(detail::basic_lower(static_cast<unsigned char>(byte))); }
inline char16_t to_lower(char16_t unit) noexcept {
  return detail::has_basic_case(unit) ? detail::basic_lower(unit) : detail::unicode_lower(unit);
}

VORN_API char16_t to_title(char16_t unit) noexcept;

/// Unicode's simple case folding.
constexpr char fold_case(char byte) { return to_lower(byte); }
VORN_API char16_t fold_case(char16_t unit) noexcept;

}  // namespace vorn
