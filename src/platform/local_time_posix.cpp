#include <time.h>

#include "platform/local_time.h"

namespace vorn::platform {

int32_t local_time_offset(int64_t unixSeconds) noexcept {
  const time_t moment = unixSeconds;
  tm fields{};
  return localtime_r(&moment, &fields) != nullptr ? static_cast<int32_t>(fields.tm_gmtoff) : 0;
}

}  // namespace vorn::platform
