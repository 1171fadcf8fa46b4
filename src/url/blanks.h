#pragma once

#include <string_view>

#include <vorn/text/characters.h>

namespace vorn {

inline std::u16string_view without_leading_blanks(std::u16string_view text) noexcept {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  return text;
}

inline std::u16string_view without_trailing_blanks(std::u16string_view text) noexcept {
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

/// Whether the text is empty or all white space.
inline bool is_blank(std::u16string_view text) noexcept { return without_leading_blanks(text).empty(); }

}  // namespace vorn
