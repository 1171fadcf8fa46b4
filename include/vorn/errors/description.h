#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/source_place.h>
#include <vorn/base/strings.h>

// Composes the descriptions of exceptions.

namespace vorn {

/// `descr`, and `detail` on a second line. An empty `descr` drops the detail.
VORN_API WString format_exception_descr(std::u16string_view descr, std::u16string_view detail);

/// The same, followed by the line "[module - path (line)]".
VORN_API WString format_exception_descr(const SourcePlace& place, std::u16string_view descr,
                                        std::u16string_view detail = {});
VORN_API WString format_exception_descr(const char* module, uint32_t line, const char16_t* sourcePath,
                                        std::u16string_view descr, std::u16string_view detail = {});

/// This module's text for an error code, whose key is `keys[code - 1]`, and `detail` on a second line. A code
/// without a text gives the detail alone.
VORN_API WString error_code_text(uint32_t code, std::span<const char* const> keys, std::u16string_view detail = {});

/// The tail of an absolute source path from its first folder called "src" on. Any other path is returned as it is.
VORN_API const char16_t* skip_absolute_path(const char16_t* path) noexcept;

/// Which facility an error number comes from. All of them share one range of numbers.
enum class OSErrorType : uint32_t { System, Socket };

/// Appends the system error `code` as "5(0x00000005): message". False if there is no message for it, in which case
/// only the number is appended. Code 0 appends nothing and gives true.
VORN_API bool os_detail(int32_t code, WString& text, OSErrorType type = OSErrorType::System);

}  // namespace vorn
