/*
 * Finds the first and last second of the ten-day part or half-year that holds a date. A date
 * beyond the calendar gives the empty date before its getters, which would return 0, are used.
 */
#include <algorithm>

#include <vorn/calendar/date_periods.h>

namespace vorn {
namespace {

constexpr int kDaysPerPart = 10;
constexpr int kFirstDayOfLastPart = 21;
constexpr int kJune = 6;
constexpr int kDecember = 12;

bool is_out_of_range(const Date& date) noexcept { return date.getTicks() > Date::kMaxTicks; }

// The third part runs from day 21 to the end of the month: day 31 gives 31 - 30 % 10 = 31, which
// is lowered to 21.
int first_day_of_part(int day) noexcept { return std::min(day - (day - 1) % kDaysPerPart, kFirstDayOfLastPart); }

}  // namespace

Date beg_of_ten_days(const Date& date) noexcept {
  if (is_out_of_range(date)) return {};
  return {date.getYear(), date.getMonth(), first_day_of_part(date.getMonthDay())};
}

Date end_of_ten_days(const Date& date) noexcept {
  if (is_out_of_range(date)) return {};
  if (date.getMonthDay() >= kFirstDayOfLastPart) return date.endOfMonth();
  return beg_of_ten_days(date) + DateSpan(kDaysPerPart * kTicksPerDay - kTicksPerSecond);
}

Date beg_of_half_year(const Date& date) noexcept {
  if (is_out_of_range(date)) return {};
  return {date.getYear(), date.getMonth() <= kJune ? 1 : kJune + 1, 1};
}

Date end_of_half_year(const Date& date) noexcept {
  if (is_out_of_range(date)) return {};
  return Date(date.getYear(), date.getMonth() <= kJune ? kJune : kDecember, 1).endOfMonth();
}

}  // namespace vorn
