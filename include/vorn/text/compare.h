#pragma once

#include <cstdint>

#include <vorn/base/strings.h>

// The module's order and hash values of texts. Both end up in stored data, so neither may change.
//
// UTF-16 units count as unsigned and bytes as signed: a byte above 0x7F sorts before all of ASCII. Ignoring case means
// taking each unit alone as `to_lower(to_upper(unit))`, with no locale and no normalisation.

namespace vorn {

/// The difference of the first unequal units; if there are none, the difference of the lengths.
VORN_API int compare(std::string_view a, std::string_view b) noexcept;
VORN_API int compare(std::u16string_view a, std::u16string_view b) noexcept;
VORN_API int compare_nocase(std::string_view a, std::string_view b) noexcept;
VORN_API int compare_nocase(std::u16string_view a, std::u16string_view b) noexcept;

template <class Ch>
int compare(const Ch* a, size_t aLength, const Ch* b, size_t bLength) noexcept {
  return compare(std::basic_string_view(a, aLength), std::basic_string_view(b, bLength));
}
template <class Ch>
int compare_nocase(const Ch* a, size_t aLength, const Ch* b, size_t bLength) noexcept {
  return compare_nocase(std::basic_string_view(a, aLength), std::basic_string_view(b, bLength));
}

inline int compare_c_strings(const char* a, const char* b) noexcept { return compare(a, b); }
template <class Ch>
bool equal_c_strings(const Ch* a, const Ch* b) noexcept {
  return std::basic_string_view(a) == b;
}

VORN_API bool equal_nocase(char16_t a, char16_t b) noexcept;
inline bool equal_nocase(std::string_view a, std::string_view b) noexcept {
  return a.size() == b.size() && compare_nocase(a, b) == 0;
}
inline bool equal_nocase(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && compare_nocase(a, b) == 0;
}

/// h = h * 37 + unit, from 0, wrapping at 32 bits.
VORN_API int32_t hash(std::string_view text) noexcept;
VORN_API int32_t hash(std::u16string_view text) noexcept;
VORN_API int32_t hash_nocase(std::string_view text) noexcept;
VORN_API int32_t hash_nocase(std::u16string_view text) noexcept;

template <class Ch>
int32_t hash(const Ch* units, size_t count) noexcept {
  return hash(std::basic_string_view(units, count));
}
template <class Ch>
int32_t hash_nocase(const Ch* units, size_t count) noexcept {
  return hash_nocase(std::basic_string_view(units, count));
}

/// A reversed range counts as empty.
template <class Ch>
int32_t hash(const Ch* first, const Ch* last) noexcept {
  return first < last ? hash(std::basic_string_view(first, last)) : 0;
}
template <class Ch>
int32_t hash_nocase(const Ch* first, const Ch* last) noexcept {
  return first < last ? hash_nocase(std::basic_string_view(first, last)) : 0;
}

/// With `CompareNocase`, makes a hash table ignore the case of its keys. Such a table can be searched by a view.
struct HashNocase {
  using is_transparent = void;

  // Not noexcept: that makes the standard tables keep each key's hash instead of computing it again as they probe.
  size_t operator()(std::string_view text) const { return static_cast<uint32_t>(hash_nocase(text)); }
  size_t operator()(std::u16string_view text) const { return static_cast<uint32_t>(hash_nocase(text)); }
};

/// Equality ignoring case.
struct CompareNocase {
  using is_transparent = void;

  bool operator()(std::string_view a, std::string_view b) const noexcept { return equal_nocase(a, b); }
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return equal_nocase(a, b); }
};

/// Order ignoring case, for sorted containers.
struct OrderNocase {
  using is_transparent = void;

  bool operator()(std::string_view a, std::string_view b) const noexcept { return compare_nocase(a, b) < 0; }
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return compare_nocase(a, b) < 0; }
};

}  // namespace vorn
