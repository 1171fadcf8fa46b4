/*
 * Converts between tick counts and calendar fields, where tick 0 is midnight of 1 January of year
 * 1 and the years run to 9999. calendar_day splits a count into zero-based fields and
 * month_start_ticks goes the other way; the date getters, the month-based periods and addMonth are
 * built on these two. A count above Date::kMaxTicks is first read as 0, and one_based then reports
 * it as field 0, which no real date has. Periods end at their last whole second, not at their last
 * tick.
 */
#include <algorithm>
#include <array>

#include <vorn/calendar/date.h>

namespace vorn {
namespace {

constexpr unsigned kYears = 9999;
constexpr unsigned kMonthsPerYear = 12;
constexpr unsigned kMonthsPerQuarter = 3;
// The leap years repeat in a cycle of 400 years, which has 400 * 365 + 100 - 4 + 1 days.
constexpr unsigned kDaysPer400Years = 146'097;

/// Days before each month, and in the whole year: for a common year, then for a leap year.
constexpr std::array<std::array<uint16_t, kMonthsPerYear + 1>, 2> kDaysBeforeMonth = {{
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
}};

// Years, months and days with a 0 in their names count from zero.

constexpr const auto& month_starts(unsigned year0) noexcept {
  return kDaysBeforeMonth[Date::isLeapYear(static_cast<int>(year0 + 1)) ? 1 : 0];
}

constexpr unsigned month_length(unsigned year0, unsigned month0) noexcept {
  // The 13th table entry, the length of the year, lets this work for December too: 365 - 334 = 31.
  const auto& starts = month_starts(year0);
  return static_cast<unsigned>(starts[month0 + 1] - starts[month0]);
}

constexpr unsigned days_before_year(unsigned year0) noexcept {
  // Adds one day for each leap year that is already over: for year0 4 this is 4 * 365 + 1 = 1461,
  // as year 4 is a leap year.
  return 365 * year0 + year0 / 4 - year0 / 100 + year0 / 400;
}

/// Midnight of a month's first day. Month 12 is January of the next year.
constexpr uint64_t month_start_ticks(unsigned year0, unsigned month0) noexcept {
  return uint64_t{days_before_year(year0) + month_starts(year0)[month0]} * kTicksPerDay;
}

constexpr bool in_range(uint64_t ticks) noexcept { return ticks <= Date::kMaxTicks; }

/// A count beyond the calendar reads as the empty date.
constexpr uint64_t calendar_ticks(uint64_t ticks) noexcept { return in_range(ticks) ? ticks : 0; }

struct CalendarDay {
  unsigned year0;
  unsigned month0;
  unsigned day0;
  unsigned yearDay0;
};

constexpr CalendarDay calendar_day(uint64_t ticks) noexcept {
  const auto day = static_cast<unsigned>(calendar_ticks(ticks) / kTicksPerDay);
  // Both estimates, by the mean year and by a month of 32 days, are right or one too small.
  unsigned year0 = day * 400 / kDaysPer400Years;
  // For day 365, the first of year 2, the estimate is 365 * 400 / 146097 = 0; since
  // days_before_year(1) is 365, year0 becomes 1. The product fits 32 bits, because the last day of
  // year 9999 is number 3652058.
  year0 += day >= days_before_year(year0 + 1) ? 1U : 0U;
  const unsigned yearDay0 = day - days_before_year(year0);
  const auto& starts = month_starts(year0);
  unsigned month0 = yearDay0 / 32;
  // yearDay0 31 gives 31 / 32 = 0, and as it reaches starts[1] = 31 it moves on to month0 1, so
  // the day is 1 February.
  month0 += yearDay0 >= starts[month0 + 1] ? 1U : 0U;
  return {year0, month0, yearDay0 - starts[month0], yearDay0};
}

constexpr int one_based(uint64_t ticks, unsigned field0) noexcept {
  return in_range(ticks) ? static_cast<int>(field0) + 1 : 0;
}

/// How many whole `unit`s have passed in the current `period`.
constexpr int time_field(uint64_t ticks, uint64_t unit, uint64_t period) noexcept {
  return static_cast<int>(calendar_ticks(ticks) % period / unit);
}

constexpr Date begin_of_period(uint64_t ticks, uint64_t period) noexcept {
  return Date(calendar_ticks(ticks) / period * period);
}

constexpr Date end_of_period(uint64_t ticks, uint64_t period) noexcept {
  // For 10:15:20 the minute begins at 10:15:00 and ends at 10:15:59.
  return Date(begin_of_period(ticks, period).getTicks() + period - kTicksPerSecond);
}

/// The year is divided into periods of `months` months.
constexpr Date begin_of_months(uint64_t ticks, unsigned months) noexcept {
  const CalendarDay day = calendar_day(ticks);
  return Date(month_start_ticks(day.year0, day.month0 / months * months));
}

constexpr Date end_of_months(uint64_t ticks, unsigned months) noexcept {
  const CalendarDay day = calendar_day(ticks);
  // In August month0 is 7, so the quarter ends one second before month0 (7 / 3 + 1) * 3 = 9, on 30
  // September at 23:59:59. For the last period of a year the result is month 12, which
  // month_start_ticks accepts.
  return Date(month_start_ticks(day.year0, (day.month0 / months + 1) * months) - kTicksPerSecond);
}

/// A one-based field as a zero-based one; the lowest int wraps to the highest, which is as invalid.
constexpr int zero_based(int field) noexcept { return static_cast<int>(static_cast<unsigned>(field) - 1); }

}  // namespace

bool date_from_fields(int year0, int month0, int day0, int hour, int minute, int second, Date& out) noexcept {
  const auto year = static_cast<unsigned>(year0);
  const auto month = static_cast<unsigned>(month0);
  const auto below = [](int field, unsigned limit) { return static_cast<unsigned>(field) < limit; };
  // A negative field turns into a huge unsigned one, so one comparison checks both ends. The month
  // has to pass before month_length uses it as a table index.
  if (year >= kYears || month >= kMonthsPerYear || !below(day0, month_length(year, month)) || !below(hour, 24) ||
      !below(minute, 60) || !below(second, 60)) {
    // The output is overwritten on failure too, which is how the constructor, ignoring the result,
    // ends up with the empty date.
    out = Date();
    return false;
  }
  const int64_t inMonth =
      day0 * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond;
  out = Date(month_start_ticks(year, month) + static_cast<uint64_t>(inMonth));
  return true;
}

void date_to_fields(uint64_t ticks, int& year0, int& month0, int& day0, int& hour, int& minute, int& second) noexcept {
  const CalendarDay day = calendar_day(ticks);
  year0 = static_cast<int>(day.year0);
  month0 = static_cast<int>(day.month0);
  day0 = static_cast<int>(day.day0);
  const int seconds = time_field(ticks, kTicksPerSecond, kTicksPerDay);
  hour = seconds / 3600;
  minute = seconds / 60 % 60;
  second = seconds % 60;
}

Date::Date(int year, int month, int day, int hour, int minute, int second) noexcept {
  date_from_fields(zero_based(year), zero_based(month), zero_based(day), hour, minute, second, *this);
}

int Date::daysPerMonth(int year, int month) noexcept {
  // Both arguments count from 1. The month must be 1 to 12, as it goes into the table index
  // unchecked.
  return static_cast<int>(month_length(static_cast<unsigned>(year) - 1, static_cast<unsigned>(month) - 1));
}

int Date::getYear() const noexcept { return one_based(ticks_, calendar_day(ticks_).year0); }

int Date::getQuarter() const noexcept { return one_based(ticks_, calendar_day(ticks_).month0 / kMonthsPerQuarter); }

int Date::getMonth() const noexcept { return one_based(ticks_, calendar_day(ticks_).month0); }

int Date::getMonthDay() const noexcept { return one_based(ticks_, calendar_day(ticks_).day0); }

int Date::getYearDay() const noexcept { return one_based(ticks_, calendar_day(ticks_).yearDay0); }

// Day 0 is a Monday in the Gregorian calendar carried back to year 1, hence the value 1 for it.
WeekDay Date::getWeekDay() const noexcept { return static_cast<WeekDay>(ticks_ / kTicksPerDay % kDaysPerWeek + 1); }

int Date::getHour() const noexcept { return time_field(ticks_, kTicksPerHour, kTicksPerDay); }

int Date::getMinute() const noexcept { return time_field(ticks_, kTicksPerMinute, kTicksPerHour); }

int Date::getSecond() const noexcept { return time_field(ticks_, kTicksPerSecond, kTicksPerMinute); }

void Date::split(int& year, int& month, int& day) const noexcept {
  const CalendarDay fields = calendar_day(ticks_);
  year = one_based(ticks_, fields.year0);
  month = one_based(ticks_, fields.month0);
  day = one_based(ticks_, fields.day0);
}

void Date::split(int& year, int& month, int& day, int& hour, int& minute, int& second) const noexcept {
  split(year, month, day);
  hour = getHour();
  minute = getMinute();
  second = getSecond();
}

// Week 1 lasts from 1 January up to the next firstDay, so it may have fewer than seven days. If
// the year starts on a Wednesday and weeks on Monday, ahead is 1 - 3 = -2 and week 1 has 5 days;
// yearDay0 5, a Monday, then gives 0 / 7 + 2 = 2.
int Date::getYearWeek(WeekDay firstDay) const noexcept {
  if (!in_range(ticks_)) return 0;
  const int64_t ahead = static_cast<int64_t>(firstDay) - static_cast<int>(begOfYear().getWeekDay());
  const int64_t firstWeekDays = ahead > 0 ? ahead : ahead + kDaysPerWeek;
  const int64_t yearDay0 = calendar_day(ticks_).yearDay0;
  return yearDay0 < firstWeekDays ? 1 : static_cast<int>((yearDay0 - firstWeekDays) / kDaysPerWeek + 2);
}

Date Date::begOfMinute() const noexcept { return begin_of_period(ticks_, kTicksPerMinute); }

Date Date::endOfMinute() const noexcept { return end_of_period(ticks_, kTicksPerMinute); }

Date Date::begOfHour() const noexcept { return begin_of_period(ticks_, kTicksPerHour); }

Date Date::endOfHour() const noexcept { return end_of_period(ticks_, kTicksPerHour); }

Date Date::begOfDay() const noexcept { return begin_of_period(ticks_, kTicksPerDay); }

Date Date::endOfDay() const noexcept { return end_of_period(ticks_, kTicksPerDay); }

Date Date::begOfWeek(WeekDay firstDay) const noexcept {
  if (firstDay < WeekDay::Monday || firstDay > WeekDay::Sunday) return {};
  // Adding a week before taking the remainder keeps it from going negative: with weeks from
  // Sunday, a Wednesday gives (3 - 7 + 7) % 7 = 3 days back.
  const int daysBack = (static_cast<int>(getWeekDay()) - static_cast<int>(firstDay) + kDaysPerWeek) % kDaysPerWeek;
  return Date(ticks_ - ticks_ % kTicksPerDay) - DateSpan(daysBack * kTicksPerDay);
}

Date Date::endOfWeek(WeekDay firstDay) const noexcept {
  return begOfWeek(firstDay) + DateSpan(kDaysPerWeek * kTicksPerDay - kTicksPerSecond);
}

Date Date::begOfMonth() const noexcept { return begin_of_months(ticks_, 1); }

Date Date::endOfMonth() const noexcept { return end_of_months(ticks_, 1); }

Date Date::begOfQuart() const noexcept { return begin_of_months(ticks_, kMonthsPerQuarter); }

Date Date::endOfQuart() const noexcept { return end_of_months(ticks_, kMonthsPerQuarter); }

Date Date::begOfYear() const noexcept { return begin_of_months(ticks_, kMonthsPerYear); }

Date Date::endOfYear() const noexcept { return end_of_months(ticks_, kMonthsPerYear); }

Date Date::addMonth(int months) const noexcept {
  const CalendarDay day = calendar_day(ticks_);
  // Counts months from January of year 1, in 64 bits so that the sum cannot overflow. A result
  // before that month is raised to it, while one past year 9999 gives the empty date below.
  const int64_t total = std::max<int64_t>(int64_t{day.year0} * kMonthsPerYear + day.month0 + months, 0);
  const auto year0 = static_cast<unsigned>(total / kMonthsPerYear);
  const auto month0 = static_cast<unsigned>(total % kMonthsPerYear);
  if (year0 >= kYears) return {};
  // The day gives way to a shorter month: 31 January 2023 plus one month has day0 min(30, 27) =
  // 27, which is 28 February.
  const int64_t day0 = std::min(day.day0, month_length(year0, month0) - 1);
  const int64_t seconds = time_field(ticks_, kTicksPerSecond, kTicksPerDay);
  // The time of day is kept to the second, and any fraction is dropped.
  return Date(month_start_ticks(year0, month0)) + DateSpan(day0 * kTicksPerDay + seconds * kTicksPerSecond);
}

}  // namespace vorn
