#pragma once

#include <cstdint>
#include <string_view>

#include <tsu/export.h>

namespace vorn {

// The two script languages.
inline constexpr int32_t kEnglish = 0;
inline constexpr int32_t kRussian = 1;

/// A name in both script languages. The texts are not owned.
struct Term {
  const char16_t* english = nullptr;
  const char16_t* russian = nullptr;  ///< Null if the English name serves for both.
};

/// The name in one language; null for a number that is no language.
constexpr const char16_t* term_string(const Term& term, int32_t language) noexcept {
  if (language == kRussian && term.russian) return term.russian;
  return language == kEnglish || language == kRussian ? term.english : nullptr;
}

/// Whether `text` is the name in either language, in any letter case.
VORN_API bool compare_term(std::u16string_view text, const Term& term) noexcept;

/// The script language of the current process; English without one.
VORN_API int32_t current_script_language();

}  // namespace vorn
