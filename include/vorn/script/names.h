#pragma once

#include <string_view>

#include <vorn/base/strings.h>
#include <vorn/text/split.h>

// The names that scripts use. Every function looks at one UTF-16 unit at a time.

namespace vorn {

/// A letter or '_', followed by any letters, digits and '_'.
VORN_API bool is_valid_name(std::u16string_view text) noexcept;
inline bool is_valid_name(const char16_t* begin, const char16_t* end) noexcept { return is_valid_name({begin, end}); }

/// Segments of letters, digits and '_', joined by single dots. A segment may begin with a digit.
VORN_API bool is_valid_path(std::u16string_view text) noexcept;
inline bool is_valid_path(const char16_t* begin, const char16_t* end) noexcept { return is_valid_path({begin, end}); }

/// The caption of a name: "OrderTotal" and "Order_Total" give "Order total". A run of three capitals, or one that ends
/// the name, is kept: "GetID" gives "Get ID".
VORN_API WString name_to_synonym(std::u16string_view name);

/// The name for a caption: "order total" gives "OrderTotal". What can't be part of a name becomes '_'.
VORN_API WString synonym_to_name(std::u16string_view synonym);

/// The pieces of a list such as "a,b;c", empty ones included.
inline halvo::Vector<WString> split_string(std::u16string_view text, std::u16string_view separators) {
  return string_split(text, separators);
}

}  // namespace vorn
