#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The platform version whose behaviour is expected, as major * 10000 + minor * 100 + build, so a later one is larger.
/// Every build from V8_3_1 to V8_3_24 is a mode too.
enum class CompatibilityMode : uint32_t {
  None = 0,
  Special1 = 1,
  Special2 = 2,
  V8_2_14 = 80214,
  V8_3_1 = 80301,
  V8_3_24 = 80324,
};

/// Names a change of the mode, for other modules.
inline constexpr GUID kCompatibilityModeChanged = "f2cb2525-df2e-4aa2-bb25-0c5dfe1a4ee6"_guid;

/// Always three numbers, such as "8.3.24". The special modes give "0.0.1" and "0.0.2", which do not read back.
VORN_API WString compatibility_mode_to_wstring(CompatibilityMode mode);

/// Reads a version that is a mode, or the lone "1" or "2" of a special one. None for any other text.
VORN_API CompatibilityMode compatibility_mode_from_wstring(std::u16string_view text);

}  // namespace vorn
