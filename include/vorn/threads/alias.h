#pragma once

#include <cstdint>
#include <string_view>

#include <tsu/export.h>

namespace vorn {

/// Which of its two names a script sees a thing by.
enum Alias : int32_t { kEnglishAlias = 0, kRussianAlias = 1 };

/// Russian for a language code that begins with "ru", "uk", "ka" or "kk" in any case; English for any other.
VORN_API Alias get_alias(std::u16string_view languageCode) noexcept;

/// The same; null gives English.
VORN_API Alias get_alias(const char16_t* languageCode) noexcept;

}  // namespace vorn
