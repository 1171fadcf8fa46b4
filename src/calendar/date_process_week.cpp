/*
 * Supplies the week methods that take no argument by asking the current process, on each call,
 * which day starts a week.
 */
#include <vorn/calendar/date.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/current.h>

namespace vorn {
namespace {

WeekDay first_day_of_week() { return current_process()->getFirstDayOfWeek(); }

}  // namespace

int Date::getYearWeek() const { return getYearWeek(first_day_of_week()); }

Date Date::begOfWeek() const { return begOfWeek(first_day_of_week()); }

Date Date::endOfWeek() const { return endOfWeek(first_day_of_week()); }

}  // namespace vorn
