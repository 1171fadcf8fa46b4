#pragma once

#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The ASCII form of a host name by IDNA 2003: "пример.рф" gives "xn--e1afmkfd.xn--p1ai". Leaves `result` alone and
/// gives false for a name that is empty or invalid. `host` may be a view of `result`.
VORN_API bool idna_to_ASCII(std::u16string_view host, WString& result);

/// The reverse. Also fails for a name that has no ASCII form, or whose Unicode form is the longer of the two.
VORN_API bool idna_to_Unicode(std::u16string_view host, WString& result);

}  // namespace vorn
