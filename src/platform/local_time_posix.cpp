#include <time.h>

#include "platform/local_time.h"

namespace vorn::platform {

std::int32_t local_time_offset(std::int64_t unixSeconds) noexcept {
  const time_t moment = unixSeconds;
  tm fields{};
  return localtime_r(&moment, &fields) != nullptr ? static_cast<std::int32_t>(fields.tm_gmtoff) : 0;
}

}  // namespace vorn::platform
