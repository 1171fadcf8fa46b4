#pragma once

#include <tsu/string.h>

namespace tsu {

/// Encodes UTF-16 as UTF-8. An unpaired surrogate becomes U+FFFD.
VORN_API CString to_utf8(std::u16string_view text);

/// Decodes UTF-8. Each maximal ill-formed subsequence becomes one U+FFFD; a byte order mark is kept.
VORN_API WString from_utf8(std::string_view bytes);

}  // namespace tsu
