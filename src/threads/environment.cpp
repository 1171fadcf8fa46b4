/*
 * Answers questions about the surroundings of the calling thread: process id, processor count, a
 * millisecond clock and the local date.
 */
#include <vorn/calendar/date.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/scom/scom_process.h>
#include <vorn/text/number_text.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/thread.h>

#include "platform/clock.h"
#include "platform/threads/thread.h"

namespace vorn {
namespace {

// Taken once at start-up, modulo 2^32: if UTC is at 5000 ms and the tick count at 1200, the offset
// is 3800, and at tick 1700 get_milliseconds gives 5500. Later changes of the system clock don't
// move it.
const uint32_t kTickCountOffset =
    static_cast<uint32_t>(Date::getCurrentDateUTC().getTicks() / kTicksPerMillisecond) - platform::tick_count();

}  // namespace

uint64_t current_pid() noexcept { return platform::process_id(); }

void current_pid(WString& text) { text = string_ui64to(current_pid()); }

uint32_t hardware_concurrency() noexcept { return platform::processor_count(); }

uint32_t get_milliseconds() noexcept { return platform::tick_count() + kTickCountOffset; }

Date current_thread_date() {
  const Thread* thread = current_thread();
  const TimeZone zone = thread ? thread->getTimeZone() : current_process()->getTimeZone();
  return zone.toLocalTime(Date::getCurrentDateUTC());
}

}  // namespace vorn
