#pragma once

#include <vorn/base/strings.h>
#include <vorn/text/characters.h>

// The case of whole texts, whatever the locale.

namespace vorn {

/// Maps unit by unit, so the length never changes and surrogate pairs stay as they are.
VORN_API CString to_upper(std::string_view text);
VORN_API WString to_upper(std::u16string_view text);
VORN_API CString to_lower(std::string_view text);
VORN_API WString to_lower(std::u16string_view text);

/// Puts the first letter of each word in title case and the rest in lower case. The length may change.
VORN_API WString to_title(std::u16string_view text);

/// Unicode's full case folding. The length may change: "ß" becomes "ss".
VORN_API WString fold_case(std::u16string_view text);

template <class Ch>
tsu::BasicString<Ch> to_upper(const Ch* first, const Ch* last) {
  return to_upper(std::basic_string_view<Ch>(first, last));
}
template <class Ch>
tsu::BasicString<Ch> to_lower(const Ch* first, const Ch* last) {
  return to_lower(std::basic_string_view<Ch>(first, last));
}
inline WString to_title(const char16_t* first, const char16_t* last) { return to_title({first, last}); }
inline WString to_title(const char16_t* units, size_t count) { return to_title({units, count}); }
inline WString fold_case(const char16_t* first, const char16_t* last) { return fold_case({first, last}); }
inline WString fold_case(const char16_t* units, size_t count) { return fold_case({units, count}); }

}  // namespace vorn
