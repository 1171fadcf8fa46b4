#pragma once

#include <vorn/base/strings.h>

// A cheap change of width, for text that is known to be ASCII or that only has to survive the round trip. This is no
// character-set conversion; for UTF-8 see <tsu/utf8.h>.

namespace vorn {

/// Extends the sign: the bytes 0x80 to 0xFF become U+FF80 to U+FFFF.
constexpr char16_t widen(char byte) { return static_cast<char16_t>(static_cast<signed char>(byte)); }

/// Undoes `widen`. A unit that no byte widens to gives '?'.
constexpr char narrow(char16_t unit) {
  const auto byte = static_cast<char>(unit);
  return widen(byte) == unit ? byte : '?';
}

VORN_API WString widen(std::string_view text);
VORN_API CString narrow(std::u16string_view text);

inline WString widen(const char* first, const char* last) { return widen({first, last}); }
inline WString widen(const char* bytes, size_t count) { return widen({bytes, count}); }
inline CString narrow(const char16_t* first, const char16_t* last) { return narrow({first, last}); }
inline CString narrow(const char16_t* units, size_t count) { return narrow({units, count}); }

}  // namespace vorn
