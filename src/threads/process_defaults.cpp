#include <vorn/calendar/date.h>
#include <vorn/numeric/numeric.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/current.h>

// The members of Date and Numeric that take a setting of the current process. They are declared with their classes
// and defined here, where the process is known.

namespace vorn {
namespace {

WeekDay first_day_of_week() { return current_process()->getFirstDayOfWeek(); }

NumericRoundMode round_mode() { return current_process()->getRoundMode(); }

}  // namespace

int Date::getYearWeek() const { return getYearWeek(first_day_of_week()); }

Date Date::begOfWeek() const { return begOfWeek(first_day_of_week()); }

Date Date::endOfWeek() const { return endOfWeek(first_day_of_week()); }

Numeric Numeric::round(int digits) const { return round(digits, round_mode()); }

bool Numeric::digits(char* buffer, unsigned length, unsigned precision) const {
  return digits(buffer, length, precision, round_mode());
}

}  // namespace vorn
