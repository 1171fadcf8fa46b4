#pragma once

#include <string_view>

namespace vorn {

/// What stands between the name of a scheme and an authority.
inline constexpr std::u16string_view kSchemeInfix = u"://";

/// What separates the segments of a path, unless a scheme says otherwise.
inline constexpr std::u16string_view kSeparators = u"/\\";

constexpr bool is_separator(char16_t unit) noexcept { return unit == u'/' || unit == u'\\'; }

constexpr bool starts_with_separator(std::u16string_view text) noexcept {
  return !text.empty() && is_separator(text.front());
}

constexpr bool ends_with_separator(std::u16string_view text) noexcept {
  return !text.empty() && is_separator(text.back());
}

constexpr std::u16string_view without_leading_separators(std::u16string_view text) noexcept {
  while (starts_with_separator(text)) text.remove_prefix(1);
  return text;
}

constexpr std::u16string_view without_trailing_separators(std::u16string_view text) noexcept {
  while (ends_with_separator(text)) text.remove_suffix(1);
  return text;
}

}  // namespace vorn
