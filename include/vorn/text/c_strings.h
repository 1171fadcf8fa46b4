#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

// The C library's functions on zero-terminated texts, for `char` and `char16_t` alike. Counts are in units, and a
// destination must have room for what it is given.

namespace vorn {

template <class Ch>
constexpr size_t string_len(const Ch* text) {
  return std::char_traits<Ch>::length(text);
}

/// Reads at most `limit` units.
template <class Ch>
constexpr size_t string_nlen(const Ch* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != Ch()) ++length;
  return length;
}

template <class Ch>
constexpr Ch* string_cpy(Ch* destination, const Ch* source) {
  return std::char_traits<Ch>::copy(destination, source, string_len(source) + 1);
}

/// Writes at most `limit` units, so a source that long leaves no terminator. The 8-bit form pads a shorter one with
/// zeros up to `limit`; the UTF-16 form stops after the terminator.
template <class Ch>
constexpr Ch* string_ncpy(Ch* destination, const Ch* source, size_t limit) {
  const size_t length = string_nlen(source, limit);
  if (length < limit) {
    std::char_traits<Ch>::assign(destination + length, std::is_same_v<Ch, char> ? limit - length : 1, Ch());
  }
  return std::char_traits<Ch>::copy(destination, source, length);
}

template <class Ch>
constexpr Ch* string_cat(Ch* destination, const Ch* source) {
  string_cpy(destination + string_len(destination), source);
  return destination;
}

/// Appends at most `limit` units, and then always a terminator.
template <class Ch>
constexpr Ch* string_ncat(Ch* destination, const Ch* source, size_t limit) {
  Ch* const end = destination + string_len(destination);
  const size_t length = string_nlen(source, limit);
  std::char_traits<Ch>::copy(end, source, length);
  end[length] = Ch();
  return destination;
}

namespace detail {

template <class Ch>
constexpr Ch* pointer_to_match(Ch* text, size_t pos) {
  return pos == std::string_view::npos ? nullptr : text + pos;
}

}  // namespace detail

/// The first `unit`, or null. A search for 0 finds the terminator.
template <class Ch>
constexpr Ch* string_chr(Ch* text, std::remove_const_t<Ch> unit) {
  while (*text != unit && *text != Ch()) ++text;
  return *text == unit ? text : nullptr;
}

/// The last `unit`, or null. A search for 0 finds the terminator in the 8-bit form only.
template <class Ch>
constexpr Ch* string_rchr(Ch* text, std::remove_const_t<Ch> unit) {
  const size_t searched = string_len(text) + (std::is_same_v<decltype(unit), char> ? 1 : 0);
  return detail::pointer_to_match(text, std::basic_string_view<decltype(unit)>(text, searched).rfind(unit));
}

/// The first occurrence of `pattern`, or null. An empty pattern is found at the start.
template <class Ch>
constexpr Ch* string_str(Ch* text, const std::remove_const_t<Ch>* pattern) {
  return detail::pointer_to_match(text, std::basic_string_view<std::remove_const_t<Ch>>(text).find(pattern));
}

}  // namespace vorn
