#pragma once

#include <vorn/script/arguments.h>
#include <vorn/values/term.h>

// The script enumeration of TextEncoding, whose numbers and kTextEncodingTypeId stand beside get_encoding().

namespace vorn {

inline constexpr GUID kTextEncodingFactoryTypeId = "eea96360-dfa3-4454-b8bf-56b2ae1a0409"_guid;
inline constexpr GUID kTextEncodingFactoryClsid = "1afc1e27-39de-46c2-9bec-565c2732a015"_guid;

inline constexpr Term kTextEncodingTerm{u"TextEncoding", u"КодировкаТекста"};

}  // namespace vorn
