#pragma once

#include <cstdint>
#include <string>

#include <tsu/export.h>

namespace tsu {

/// Describes a system error number (in the Windows numbering, not `errno`) or an `HRESULT`, in UTF-8: the text, then
/// " [Error code = 2]". Throws `std::runtime_error` for a code that has no text.
VORN_API std::string system_error_text(uint32_t code);

}  // namespace tsu
