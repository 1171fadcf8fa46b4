#pragma once

#include <cstdint>

#include <tsu/export.h>

namespace vorn {

struct SCOM_Process;

/// The compatibility version of a new process.
inline constexpr int32_t kDefaultCompatibilityVersion = 80324;

/// The platform version whose behaviour the application expects: major * 10000 + minor * 100 + build, or 1 or 2 for the
/// oldest modes. kDefaultCompatibilityVersion for a null process.
VORN_API int32_t compatibility_version(SCOM_Process* process) noexcept;

/// That of the current process.
VORN_API int32_t compatibility_version() noexcept;

VORN_API void set_compatibility_version(SCOM_Process& process, int32_t version) noexcept;

}  // namespace vorn
