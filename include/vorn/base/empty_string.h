#pragma once

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// For functions that return a reference and have no text to give. Valid as long as the module is loaded.
VORN_API const WString& empty_string() noexcept;

}  // namespace vorn
