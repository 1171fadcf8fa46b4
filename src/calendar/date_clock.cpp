/*
 * Builds the current date from the platform's Unix milliseconds, in UTC or in local time. The
 * local form reads the clock once and looks up the offset for that same instant.
 */
#include <vorn/calendar/date.h>

#include "platform/clock.h"

namespace vorn {
namespace {

Date from_unix_milliseconds(int64_t milliseconds) noexcept {
  return Date(Date::kUnixEpochTicks) + DateSpan(milliseconds * kTicksPerMillisecond);
}

Date local_now() noexcept {
  const int64_t now = platform::clock().unixMilliseconds();
  const DateSpan offset(platform::local_time_offset(now / platform::kMillisecondsPerSecond) * kTicksPerSecond);
  return from_unix_milliseconds(now) + offset;
}

Date whole_seconds(Date date) noexcept { return Date(date.getTicks() / kTicksPerSecond * kTicksPerSecond); }

}  // namespace

Date Date::getCurrentDate() { return whole_seconds(local_now()); }

Date Date::getCurrentDateUTC() { return whole_seconds(from_unix_milliseconds(platform::clock().unixMilliseconds())); }

// Counts local time from the first day of year 1, not from the Unix epoch.
uint64_t Date::getAbsoluteDateAsMilliseconds() { return local_now().getTicks() / kTicksPerMillisecond; }

}  // namespace vorn
