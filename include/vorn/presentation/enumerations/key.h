#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

// The script enumeration of the keys a shortcut can name: its numbers are the keys' virtual-key codes. Enter, Tab,
// the arrows and the other editing keys are not among them.

namespace vorn {

inline constexpr GUID kKeyTypeId = "69cf4252-8759-11d5-bf7e-0050bae2bc79"_guid;
inline constexpr GUID kKeyFactoryTypeId = "69cf4254-8759-11d5-bf7e-0050bae2bc79"_guid;
inline constexpr GUID kKeyFactoryClsid = "69cf4253-8759-11d5-bf7e-0050bae2bc79"_guid;

inline constexpr Term kKeyTerm{u"Key", u"Клавиша"};

}  // namespace vorn
