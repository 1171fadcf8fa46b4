/*
 * Checks date arithmetic on tick counts: splitting and joining fields, clamping, month steps,
 * period limits and week numbers. Ticks count from the start of year 1, and the empty date is that
 * first tick. Two limits recur: the last tick of 9999-12-31, and the tick after it, which shows no
 * fields and counts as the empty date when months or periods are worked out. The first day of the
 * week is passed in, so these tests need no process.
 */
#include <array>
#include <chrono>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "support/printers.h"

namespace vorn {
namespace {

using enum WeekDay;

constexpr Date kLargest(Date::kMaxTicks);
constexpr Date kBeyond(Date::kMaxTicks + 1);
constexpr int kMinInt = std::numeric_limits<int>::min();
constexpr int kMaxInt = std::numeric_limits<int>::max();

TEST(Date, EveryDayAgreesWithTheStandardCalendar) {
  namespace chrono = std::chrono;
  const chrono::sys_days first = chrono::year{1} / 1 / 1;
  const chrono::sys_days last = chrono::year{9999} / 12 / 31;
  uint64_t ticks = 0;
  int yearDay = 0;
  for (auto next = first; next <= last; next += chrono::days{1}, ticks += kTicksPerDay) {
    const chrono::year_month_day expected(next);
    int year = 0;
    int month = 0;
    int day = 0;
    const Date date(ticks);
    date.split(year, month, day);
    // Counted apart from the date under test, restarting on January 1.
    yearDay = month == 1 && day == 1 ? 1 : yearDay + 1;
    if (expected != chrono::year{year} / month / day || Date(year, month, day) != date ||
        date.getYearDay() != yearDay ||
        static_cast<unsigned>(date.getWeekDay()) != chrono::weekday(next).iso_encoding()) {
      // Leaves the test at the first wrong day, as one error could otherwise be reported for
      // millions of days.
      FAIL() << "day " << ticks / kTicksPerDay;
    }
  }
  // The loop adds a day after 9999-12-31 too, so the count ends on the first tick past the
  // calendar.
  EXPECT_EQ(ticks, Date::kMaxTicks + 1);
}

auto fields_of(Date date) {
  return std::tuple(date.getYear(), date.getQuarter(), date.getMonth(), date.getMonthDay(), date.getYearDay(),
                    date.getHour(), date.getMinute(), date.getSecond(), date.getYearWeek(Monday));
}

TEST(Date, ShowsItsFieldsOnlyWithinTheCalendar) {
  // 9999 ticks fall just short of a second, so the seconds stay 8. April 5 is day 31 + 29 + 31 + 5
  // = 96.
  EXPECT_EQ(fields_of(Date(2024, 4, 5, 6, 7, 8) + DateSpan(9999)), std::tuple(2024, 2, 4, 5, 96, 6, 7, 8, 14));
  EXPECT_EQ(fields_of(kLargest), std::tuple(9999, 4, 12, 31, 365, 23, 59, 59, 53));
  EXPECT_EQ(fields_of(kBeyond), std::tuple(0, 0, 0, 0, 0, 0, 0, 0, 0));

  std::array<int, 6> f{};
  // Unlike split, this counts year, month and day from zero: 2024-04-05 gives 2023, 3, 4.
  date_to_fields(Date(2024, 4, 5, 6, 7, 8).getTicks(), f[0], f[1], f[2], f[3], f[4], f[5]);
  EXPECT_EQ(f, (std::array{2023, 3, 4, 6, 7, 8}));
  // The array still holds the values from above, so zeros show that split overwrites them.
  Date(~0ULL).split(f[0], f[1], f[2], f[3], f[4], f[5]);
  EXPECT_EQ(f, (std::array<int, 6>{}));
}

TEST(Date, InvalidFieldsGiveTheEmptyDate) {
  for (const Date date : {Date(10000, 1, 1), Date(0, 1, 2), Date(kMinInt, 1, 2), Date(2023, 2, 29), Date(1900, 2, 29),
                          Date(2023, 13, 1), Date(2023, 0, 1), Date(2023, 1, 0), Date(2023, 1, 1, 24, 0, 0),
                          Date(2023, 1, 1, 0, 60, 0), Date(2023, 1, 1, 0, 0, 60), Date(2023, 1, 1, 0, 0, -1)}) {
    EXPECT_TRUE(date.isEmpty()) << date.getTicks();
  }
  EXPECT_FALSE(Date::isLeapYear(0));
  EXPECT_EQ(Date::daysPerMonth(2000, 2), 29);
}

TEST(Date, ArithmeticClamps) {
  const DateSpan lowest(std::numeric_limits<int64_t>::min());
  const DateSpan highest(std::numeric_limits<int64_t>::max());
  const Date date(2024, 1, 1);
  EXPECT_EQ(date + lowest, Date());
  EXPECT_EQ(date - highest, Date());
  EXPECT_EQ(date + highest, kLargest);
  // The lowest span has no positive counterpart in int64_t, so subtraction cannot simply add the
  // negated span.
  EXPECT_EQ(date - lowest, kLargest);
  EXPECT_EQ(Date(~0ULL) + DateSpan(1), kLargest);
  // Taking a positive span from a value beyond the calendar lowers it by that span and does not
  // pull it back to the largest date.
  EXPECT_EQ(Date(~0ULL) - DateSpan(1), Date(~0ULL - 1));
  EXPECT_EQ(date - Date(2024, 1, 2), DateSpan(-kTicksPerDay));
  EXPECT_EQ((date + DateSpan(9999)).hash(), date.hash());
}

TEST(Date, AddsMonths) {
  // The day is cut to the length of the new month, and the 5 ticks below a second are dropped.
  EXPECT_EQ((Date(2020, 1, 31, 1, 2, 3) + DateSpan(5)).addMonth(1), Date(2020, 2, 29, 1, 2, 3));
  EXPECT_EQ(Date(2020, 1, 31).addMonth(13), Date(2021, 2, 28));
  EXPECT_EQ(Date(2020, 1, 31).addMonth(-2), Date(2019, 11, 30));
  // A step before year 1 stops in January of year 1 and keeps the day, while a step past 9999
  // gives the empty date.
  EXPECT_EQ(Date(1, 3, 15).addMonth(-5), Date(1, 1, 15));
  EXPECT_EQ(Date(2020, 3, 15).addMonth(kMinInt), Date(1, 1, 15));
  EXPECT_EQ(Date(9999, 12, 1).addMonth(1), Date());
  EXPECT_EQ(Date(2020, 3, 15).addMonth(kMaxInt), Date());
  EXPECT_EQ(kBeyond.addMonth(1), Date(1, 2, 1));
}

TEST(Date, PeriodsRunFromTheirFirstToTheirLastWholeSecond) {
  const Date date = Date(2000, 2, 10, 11, 12, 13) + DateSpan(14);
  const auto period = [](Date begin, Date end) { return std::pair(begin, end); };
  EXPECT_EQ(period(date.begOfMinute(), date.endOfMinute()),
            period({2000, 2, 10, 11, 12, 0}, {2000, 2, 10, 11, 12, 59}));
  EXPECT_EQ(period(date.begOfHour(), date.endOfHour()), period({2000, 2, 10, 11, 0, 0}, {2000, 2, 10, 11, 59, 59}));
  EXPECT_EQ(period(date.begOfDay(), date.endOfDay()), period({2000, 2, 10}, {2000, 2, 10, 23, 59, 59}));
  EXPECT_EQ(period(date.begOfWeek(Sunday), date.endOfWeek(Sunday)), period({2000, 2, 6}, {2000, 2, 12, 23, 59, 59}));
  EXPECT_EQ(period(date.begOfMonth(), date.endOfMonth()), period({2000, 2, 1}, {2000, 2, 29, 23, 59, 59}));
  EXPECT_EQ(period(date.begOfQuart(), date.endOfQuart()), period({2000, 1, 1}, {2000, 3, 31, 23, 59, 59}));
  EXPECT_EQ(period(date.begOfYear(), date.endOfYear()), period({2000, 1, 1}, {2000, 12, 31, 23, 59, 59}));

  EXPECT_EQ(period(kLargest.begOfQuart(), kLargest.endOfQuart()), period({9999, 10, 1}, {9999, 12, 31, 23, 59, 59}));
  EXPECT_EQ(kBeyond.endOfDay(), Date(1, 1, 1, 23, 59, 59));
}

TEST(Date, WeeksStopAtTheEndsOfTheCalendar) {
  // 0001-01-01 is a Monday, so the Sunday before January 3 lies outside the calendar.
  EXPECT_EQ(Date(1, 1, 3).begOfWeek(Sunday), Date());
  EXPECT_EQ(Date(2024, 1, 3).begOfWeek(WeekDay{8}), Date());
  // This week would end on January 2, 10000. The clamped end is the last tick, not the last whole
  // second as in other periods.
  EXPECT_EQ(Date(9999, 12, 31).endOfWeek(Monday), kLargest);
}

TEST(Date, WeekOneHoldsTheFirstOfJanuary) {
  EXPECT_EQ(Date(2021, 1, 3).getYearWeek(Monday), 1);
  EXPECT_EQ(Date(2021, 1, 4).getYearWeek(Monday), 2);
  EXPECT_EQ(Date(2021, 1, 7).getYearWeek(Friday), 1);
  EXPECT_EQ(Date(2021, 1, 8).getYearWeek(Friday), 2);
  // January 1, 2012 is a Sunday and fills week 1 alone. With 6 empty places before it, December 31
  // is place 366 + 6 = 372, which falls in week 54.
  EXPECT_EQ(Date(2012, 12, 31).getYearWeek(Monday), 54);
}

}  // namespace
}  // namespace vorn
