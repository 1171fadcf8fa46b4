#pragma once

#include <cstdint>

#include <vorn/base/strings.h>

// Unicode and locale facts for modules that don't link ICU themselves.

namespace vorn {

/// Numbered as ICU's `UScriptCode`.
enum class UnicodeScriptCode : int32_t { Invalid = -1 };
/// A bidirectional category, numbered as ICU's `UCharDirection`.
enum class UnicodeCharDirection : int32_t {};
/// Numbered as ICU's `UBlockCode`.
enum class UnicodeBlockCode : int32_t {};

VORN_API UnicodeScriptCode get_unicode_script_code(uint32_t codePoint) noexcept;
VORN_API UnicodeCharDirection get_unicode_char_direction(uint32_t codePoint) noexcept;
VORN_API UnicodeBlockCode get_unicode_block_code(uint32_t codePoint) noexcept;

/// The four-letter code, such as "Latn"; empty for an unknown script.
VORN_API WString get_unicode_short_script_name(UnicodeScriptCode script);

/// The usual paper of a locale, in millimetres. On failure the outputs stay as they were.
VORN_API bool get_unicode_paper_size(std::u16string_view localeName, uint32_t& width, uint32_t& height);

}  // namespace vorn
