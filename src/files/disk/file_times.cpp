/*
 * Converts between dates and file times, which count units of 100 ns from 1601. The local and zone
 * variants only shift the date and go through the universal pair, so its whole seconds and its
 * range hold for them too.
 */
#include <vorn/calendar/time_zone.h>
#include <vorn/files/file_times.h>

#include "platform/clock.h"

namespace vorn {
namespace {

constexpr uint64_t kUnitsPerSecond = 10'000'000;
constexpr uint64_t kDaysBefore1601 = 584'388;
constexpr Date kFirstFileDate{kDaysBefore1601 * kTicksPerDay};

// Asked anew on each call, so one file time can give another local date after the clocks change.
DateSpan present_offset() {
  constexpr int64_t kMillisecondsPerSecond = 1000;
  const int64_t now = platform::clock().unixMilliseconds() / kMillisecondsPerSecond;
  return DateSpan(platform::local_time_offset(now) * kTicksPerSecond);
}

}  // namespace

Date filetime_to_date(uint64_t time) {
  // Dividing first drops the fraction: 15,000,000 units become one second.
  return kFirstFileDate + DateSpan(static_cast<int64_t>(time / kUnitsPerSecond) * kTicksPerSecond);
}

bool date_to_filetime(const Date& date, uint64_t& time) {
  // The lower bound keeps the difference below from being negative before it becomes unsigned. On
  // failure `time` is left alone.
  if (date < kFirstFileDate || date.getTicks() > Date::kMaxTicks) return false;
  time = static_cast<uint64_t>((date - kFirstFileDate).getTicks() / kTicksPerSecond) * kUnitsPerSecond;
  return true;
}

Date filetime_to_local_date(uint64_t time) { return filetime_to_date(time) + present_offset(); }

bool local_date_to_filetime(const Date& date, uint64_t& time) {
  return date_to_filetime(date - present_offset(), time);
}

Date filetime_to_zone_date(uint64_t time) { return TimeZone::system().toLocalTime(filetime_to_date(time)); }

bool zone_date_to_filetime(const Date& date, uint64_t& time) {
  return date_to_filetime(TimeZone::system().toUniversalTime(date), time);
}

}  // namespace vorn
