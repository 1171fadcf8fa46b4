#pragma once

#include <string_view>

#include <vorn/ole/types.h>

// BSTRs come from the memory manager. A length that doesn't fit the 32-bit prefix, or memory that has run out, gives
// null from the allocating functions and false from the reallocating ones.
//
//     BSTR name = SysAllocString(u"Name");
//     SysStringLen(name);            // 4
//     SysFreeString(name);

namespace vorn {

/// A copy of a terminated text; null for null.
VORN_API BSTR SysAllocString(const OLECHAR* text) noexcept;

/// `length` units, copied from `text` unless that is null (then they are left zero). Embedded zeros are kept.
VORN_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length) noexcept;

/// `length` bytes, copied from `bytes` unless that is null, with a terminator after them.
VORN_API BSTR SysAllocStringByteLen(const char* bytes, UINT length) noexcept;

/// Replaces `*string` by a new copy of the text, freeing the old one; the text may lie inside the old string.
VORN_API bool SysReAllocString(BSTR* string, const OLECHAR* text) noexcept;
VORN_API bool SysReAllocStringLen(BSTR* string, const OLECHAR* text, UINT length) noexcept;

/// Null is allowed.
VORN_API void SysFreeString(BSTR string) noexcept;

/// Units and bytes without the terminator; 0 for null.
VORN_API UINT SysStringLen(BSTR string) noexcept;
VORN_API UINT SysStringByteLen(BSTR string) noexcept;

/// The units of a BSTR as a view; empty for null.
inline std::u16string_view bstr_view(BSTR string) noexcept { return {string, SysStringLen(string)}; }

}  // namespace vorn
