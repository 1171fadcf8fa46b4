#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include <unicode/unistr.h>

#include <vorn/base/strings.h>
#include <vorn/text/widen.h>

namespace vorn {

/// ICU counts in 32 bits; a longer text is seen as its beginning.
inline int32_t icu_length(size_t length) noexcept {
  return static_cast<int32_t>(std::min<size_t>(length, std::numeric_limits<int32_t>::max()));
}

inline std::u16string_view view_of(const icu::UnicodeString& text) noexcept {
  return {text.getBuffer(), static_cast<size_t>(text.length())};
}

/// A read-only alias of `text`. ICU copies it wherever it keeps one.
inline icu::UnicodeString icu_alias(std::u16string_view text) {
  return icu::UnicodeString(false, text.data(), icu_length(text.size()));
}

/// Widens one of ICU's names, which are ASCII. Null gives the empty text.
inline WString widen_icu_name(const char* name) { return widen(CString::viewOf(name)); }

/// Owns a new ICU object as the class it is known to be. ICU's data is linked in and every locale falls back to the
/// root, so only want of memory makes a factory give null.
template <class Object, class Made>
std::unique_ptr<Object> adopt_icu(Made* made) {
  if (!made) throw std::bad_alloc();
  return std::unique_ptr<Object>(static_cast<Object*>(made));
}

/// The output of an ICU function that reports the length it needs: `write(buffer, capacity)` runs on a stack buffer of
/// kCapacity units and, when that is too small, once more on the result itself.
template <class String, int32_t kCapacity, class Write>
String icu_output(Write write) {
  using Unit = typename String::value_type;
  Unit buffer[kCapacity];
  const int32_t length = write(buffer, kCapacity);
  if (length <= kCapacity) return String(buffer, static_cast<size_t>(length));
  String result(static_cast<size_t>(length), Unit{});
  write(&result[0], length);
  return result;
}

}  // namespace vorn
