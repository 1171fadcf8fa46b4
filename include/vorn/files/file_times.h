#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/calendar/date.h>

// Between dates and file times, which count 100 ns since 1601-01-01 in universal time. Fractions of a second are
// dropped in both directions. A date before 1601 has no file time, which gives false.

namespace vorn {

/// The date is in universal time.
VORN_API Date filetime_to_date(uint64_t time);
VORN_API bool date_to_filetime(const Date& date, uint64_t& time);

/// The date is in the system's local time, by the offset that is in force now.
VORN_API Date filetime_to_local_date(uint64_t time);
VORN_API bool local_date_to_filetime(const Date& date, uint64_t& time);

/// The date is in the system's time zone, by the rules for that date.
VORN_API Date filetime_to_zone_date(uint64_t time);
VORN_API bool zone_date_to_filetime(const Date& date, uint64_t& time);

}  // namespace vorn
