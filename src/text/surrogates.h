#pragma once

#include <cstddef>
#include <string_view>

#include <unicode/utf16.h>

namespace vorn {

/// How many units the first character of `text` has. An unpaired surrogate is a character.
constexpr size_t character_length(std::u16string_view text) noexcept {
  return text.size() > 1 && U16_IS_LEAD(text[0]) && U16_IS_TRAIL(text[1]) ? 2 : 1;
}

}  // namespace vorn
