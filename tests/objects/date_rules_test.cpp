#include <vorn/calendar/date_periods.h>
#include <vorn/objects/standard_beginning_date.h>
#include <vorn/objects/standard_period.h>
#include <vorn/scom/instances.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

/// From the digits YYYYMMDD.
Date day(int digits) { return {digits / 10000, digits / 100 % 100, digits % 100}; }

Date morning_of(int digits) { return day(digits) + DateSpan(10 * kTicksPerHour + 30 * kTicksPerMinute); }

struct Days {
  int first, last;
};

class DateRulesTest : public ProcessTest {
 protected:
  DateRulesTest() { process().setFirstDayOfWeek(WeekDay::Monday); }

  static void expectBeginning(StandardBeginningDateVariant variant, int today, int expected) {
    const auto value = create_instance<IStandardBeginningDate>(kStandardBeginningDateValueClsid);
    value->setVariant(variant);
    EXPECT_EQ(value->calcDate(morning_of(today)), day(expected)) << static_cast<int>(variant) << " on " << today;
  }

  static void expectPeriod(StandardPeriodVariant variant, int today, Days expected) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(variant) << " on " << today);
    const auto value = create_instance<IStandardPeriod>(kStandardPeriodValueClsid);
    value->setVariant(variant);
    EXPECT_EQ(value->calcStartDate(morning_of(today)), day(expected.first));
    EXPECT_EQ(value->calcEndDate(morning_of(today)), day(expected.last).endOfDay());
  }
};

TEST_F(DateRulesTest, EveryBeginningDateOfOneTuesday) {
  constexpr int kExpected[] = {
      20240305, 20240304, 20240301, 20240301, 20240101, 20240101, 20240101,  // this
      20240304, 20240226, 20240221, 20240201, 20231001, 20230701, 20230101,  // last
      20240306, 20240311, 20240311, 20240401, 20240401, 20240701, 20250101,  // next
  };
  for (int variant = 0; const int expected : kExpected) {
    expectBeginning(StandardBeginningDateVariant{++variant}, 20240305, expected);
  }
}

TEST_F(DateRulesTest, EveryPeriodOfOneTuesday) {
  constexpr Days kExpected[] = {
      {20240305, 20240305}, {20240304, 20240310}, {20240301, 20240310}, {20240301, 20240331}, {20240101, 20240331},
      {20240101, 20240630}, {20240101, 20241231}, {20240304, 20240305}, {20240301, 20240305}, {20240301, 20240305},
      {20240101, 20240305}, {20240101, 20240305}, {20240101, 20240305}, {20240304, 20240304}, {20240226, 20240303},
      {20240221, 20240229}, {20240201, 20240229}, {20231001, 20231231}, {20230701, 20231231}, {20230101, 20231231},
      {20240226, 20240227}, {20240221, 20240225}, {20240201, 20240205}, {20231001, 20231205}, {20230701, 20230905},
      {20230101, 20230305}, {20240306, 20240306}, {20240311, 20240317}, {20240311, 20240320}, {20240401, 20240430},
      {20240401, 20240630}, {20240701, 20241231}, {20250101, 20251231}, {20240311, 20240312}, {20240311, 20240315},
      {20240401, 20240405}, {20240401, 20240605}, {20240701, 20240905}, {20250101, 20250305}, {20240305, 20240310},
      {20240305, 20240310}, {20240305, 20240331}, {20240305, 20240331}, {20240305, 20240630}, {20240305, 20241231},
      {20240228, 20240305}, {20240305, 20240311}, {20240206, 20240305},
  };
  for (int variant = 0; const Days expected : kExpected) {
    expectPeriod(StandardPeriodVariant{++variant}, 20240305, expected);
  }
}

TEST_F(DateRulesTest, BeginningsAtTheEdgesOfMonthsAndOfTheCalendar) {
  using enum StandardBeginningDateVariant;
  expectBeginning(BeginningOfNextTenDays, 20240225, 20240301);
  expectBeginning(BeginningOfLastMonth, 20240331, 20240201);
  for (const auto variant : {BeginningOfLastDay, BeginningOfLastWeek, BeginningOfLastTenDays, BeginningOfLastYear}) {
    expectBeginning(variant, 1'01'01, 1'01'01);
  }
  expectBeginning(BeginningOfNextDay, 99991231, 99991231);
  expectBeginning(BeginningOfNextHalfYear, 99991231, 1'01'01);
}

TEST_F(DateRulesTest, PeriodsWhoseLastDayHasNoCounterpart) {
  using enum StandardPeriodVariant;
  expectPeriod(LastTenDaysTillSameDayNumber, 20240331, {20240311, 20240320});
  expectPeriod(LastTenDaysTillSameDayNumber, 20240320, {20240301, 20240310});
  expectPeriod(NextTenDaysTillSameDayNumber, 20240131, {20240201, 20240210});
  expectPeriod(LastWeekTillSameWeekDay, 20250109, {20241230, 20250105});
  expectPeriod(NextWeekTillSameWeekDay, 20241226, {20241230, 20250105});
  expectPeriod(Month, 20240331, {20240301, 20240331});
  expectPeriod(Month, 20240330, {20240229, 20240330});
  expectPeriod(Last7Days, 1'01'03, {1'01'01, 1'01'03});
  expectPeriod(Next7Days, 99991228, {99991228, 99991231});
}

TEST_F(DateRulesTest, WeeksBeginOnTheDayOfTheProcessButSameDaysCountFromMonday) {
  process().setFirstDayOfWeek(WeekDay::Sunday);
  expectBeginning(StandardBeginningDateVariant::BeginningOfLastWeek, 20240306, 20240225);
  expectBeginning(StandardBeginningDateVariant::BeginningOfNextWeek, 20240306, 20240310);
  expectPeriod(StandardPeriodVariant::FromBeginningOfThisWeek, 20240306, {20240303, 20240306});
  expectPeriod(StandardPeriodVariant::LastWeekTillSameWeekDay, 20240306, {20240225, 20240227});
  expectPeriod(StandardPeriodVariant::LastWeekTillSameWeekDay, 20240310, {20240303, 20240309});
}

TEST(DatePeriods, BothEndsOfAPartLieInIt) {
  const auto expectPart = [](Days part, auto start, auto end) {
    for (const int today : {part.first, part.last}) {
      EXPECT_EQ(start(morning_of(today)), day(part.first));
      EXPECT_EQ(end(morning_of(today)), day(part.last).endOfDay());
    }
    EXPECT_TRUE(start(Date(Date::kMaxTicks + 1)).isEmpty());
    EXPECT_TRUE(end(Date(Date::kMaxTicks + 1)).isEmpty());
  };
  for (const Days part : {Days{20240101, 20240110}, {20240111, 20240120}, {20240121, 20240131}}) {
    expectPart(part, beg_of_ten_days, end_of_ten_days);
  }
  for (const Days part : {Days{20240101, 20240630}, {20240701, 20241231}}) {
    expectPart(part, beg_of_half_year, end_of_half_year);
  }
}

}  // namespace
}  // namespace vorn::test
