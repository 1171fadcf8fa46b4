#pragma once

#include <vorn/calendar/date.h>

// Two more divisions of the calendar, in the manner of Date::begOfMonth and Date::endOfMonth. A count of ticks above
// Date::kMaxTicks gives the empty date.

namespace vorn {

/// The ten-day parts of a month begin on the 1st, the 11th and the 21st; the third runs to the month's end.
VORN_API Date beg_of_ten_days(const Date& date) noexcept;
VORN_API Date end_of_ten_days(const Date& date) noexcept;

VORN_API Date beg_of_half_year(const Date& date) noexcept;
VORN_API Date end_of_half_year(const Date& date) noexcept;

}  // namespace vorn
