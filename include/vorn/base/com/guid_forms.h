#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The text form: 36 lower-case characters in groups of 8-4-4-4-12, without braces.
VORN_API WString to_string(const GUID& guid);
VORN_API CString to_cstring(const GUID& guid);

/// Writes the text form and a terminator, 37 units in all, and returns `buffer`.
VORN_API char16_t* to_string(const GUID& guid, char16_t* buffer) noexcept;
VORN_API char* to_string(const GUID& guid, char* buffer) noexcept;

/// Reads the text form, in either case, from the start of `text`; what follows it is not looked at. UTF-16 text may
/// use any Unicode decimal digits and the full-width letters. Anything else, null included, gives the null GUID and
/// false.
VORN_API bool from_string(std::u16string_view text, GUID& guid) noexcept;
VORN_API bool from_string(std::string_view text, GUID& guid) noexcept;
VORN_API bool from_string(const char16_t* text, GUID& guid) noexcept;
VORN_API bool from_string(const char* text, GUID& guid) noexcept;

/// Bytes in the binary form, which has each field's most significant byte first.
inline constexpr size_t kGuidBinarySize = 16;

/// Writes the binary form and returns `buffer`.
VORN_API char* to_binary(const GUID& guid, char* buffer) noexcept;
VORN_API CString to_binary(const GUID& guid);
/// Appends the binary form to `bytes` and returns it.
VORN_API CString& to_binary(const GUID& guid, CString& bytes);

/// Reads the binary form into `guid` and returns it.
VORN_API GUID& from_binary(const char* bytes, GUID& guid) noexcept;

}  // namespace vorn
