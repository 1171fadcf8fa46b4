#include <vorn/calendar/date.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/scom/scom_process.h>
#include <vorn/text/number_text.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/thread.h>

#include "platform/clock.h"
#include "platform/thread.h"

namespace vorn {
namespace {

constexpr uint64_t kMillisecondsPerSecond = 1000;
constexpr uint64_t kSecondsBefore1970 = Date::kUnixEpochTicks / kTicksPerSecond;

/// Whole seconds of universal time since 0001-01-01.
uint64_t universal_seconds() noexcept {
  return kSecondsBefore1970 + static_cast<uint64_t>(platform::clock().unixMilliseconds()) / kMillisecondsPerSecond;
}

const uint32_t kTickCountOffset =
    static_cast<uint32_t>(universal_seconds() * kMillisecondsPerSecond) - platform::tick_count();

}  // namespace

uint64_t current_pid() noexcept { return platform::process_id(); }

void current_pid(WString& text) { text = string_ui64to(current_pid()); }

uint32_t hardware_concurrency() noexcept { return platform::processor_count(); }

uint32_t get_milliseconds() noexcept { return platform::tick_count() + kTickCountOffset; }

Date current_thread_date() {
  const Thread* thread = current_thread();
  const TimeZone zone = thread ? thread->getTimeZone() : current_process()->getTimeZone();
  return zone.toLocalTime(Date(universal_seconds() * kTicksPerSecond));
}

}  // namespace vorn
