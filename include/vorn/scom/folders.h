#pragma once

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The folder of this library's own file, ending in a separator. Component libraries and resource bundles live there.
VORN_API WString get_bin_dir();

/// The folder for temporary files, ending in a separator.
VORN_API WString get_temp_dir();

}  // namespace vorn
