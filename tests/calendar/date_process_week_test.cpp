/*
 * Checks that week calculations called without a first day use the one set on the process.
 */
#include "support/printers.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using DateInProcess = test::ProcessTest;

TEST_F(DateInProcess, WeeksStartOnTheFirstDayOfTheProcess) {
  const Date saturday(2021, 1, 2);
  process().setFirstDayOfWeek(WeekDay::Monday);
  EXPECT_EQ(saturday.begOfWeek(), Date(2020, 12, 28));
  process().setFirstDayOfWeek(WeekDay::Saturday);
  EXPECT_EQ(saturday.endOfWeek(), Date(2021, 1, 8, 23, 59, 59));
  // Friday, January 1 fills week 1 alone.
  EXPECT_EQ(saturday.getYearWeek(), 2);
}

}  // namespace
}  // namespace vorn
