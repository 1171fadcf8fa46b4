#pragma once

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// Whether a host text may be an IPv6 address: it holds a ':'.
VORN_API bool looksLikeIPv6(const WString& host);
/// Whether the text begins with '[' and ends with ']', as an IPv6 address in a URL does. "[" alone is not.
VORN_API bool inBraces(const WString& host);
/// The text in brackets, unless it already is.
VORN_API WString forceWithBraces(const WString& host);
/// The text without its brackets, when it has both; otherwise the text itself.
VORN_API WString forceWithoutBraces(const WString& host);

}  // namespace vorn
