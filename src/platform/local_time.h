#pragma once

#include <cstdint>

namespace vorn::platform {

/// How many seconds the host's wall clock is ahead of universal time at a moment.
int32_t local_time_offset(int64_t unixSeconds) noexcept;

}  // namespace vorn::platform
