/*
 * Reads a locale's first weekday and weekend from ICU's Gregorian calendar and tells whether a
 * date falls in that weekend.
 */
#include <string_view>

#include <vorn/calendar/date.h>
#include <vorn/locale/week_info.h>

#include "locale/icu_calendar.h"
#include "locale/locale_cache.h"

namespace vorn {
namespace {

/// ICU's days run from 1 for Sunday; `day` may lie a week beyond them on either side.
UCalendarDaysOfWeek icu_day(int day) {
  // Adding a week first keeps the remainder from going negative: 0 becomes 7, Saturday, and 8
  // becomes 1, Sunday.
  return static_cast<UCalendarDaysOfWeek>((day - UCAL_SUNDAY + kDaysPerWeek) % kDaysPerWeek + UCAL_SUNDAY);
}

WeekDay week_day(int icuDay) { return icuDay == UCAL_SUNDAY ? WeekDay::Sunday : static_cast<WeekDay>(icuDay - 1); }

WeekInfo read_week_info(Locale locale) {
  const std::unique_ptr<icu::Calendar> calendar = open_gregorian_calendar(locale);
  UErrorCode status = U_ZERO_ERROR;
  const WeekDay first = week_day(calendar->getFirstDayOfWeek(status));
  // Locales of India, such as "hi_IN", get a weekend of Sunday alone, whatever ICU says.
  if (std::string_view(locale.key()).ends_with("_IN")) return {first, WeekDay::Sunday, WeekDay::Sunday};

  const auto isWeekend = [&](int day) { return calendar->getDayOfWeekType(icu_day(day), status) != UCAL_WEEKDAY; };
  WeekDay onset = WeekDay::Saturday;
  WeekDay cease = WeekDay::Sunday;
  // The weekend starts at a day with a weekday before it and ceases at one with a weekday after
  // it. For Friday and Saturday, day 6 sets the onset and day 7 the cease.
  for (int day = UCAL_SUNDAY; day <= UCAL_SATURDAY; ++day) {
    if (!isWeekend(day)) continue;
    if (!isWeekend(day - 1)) onset = week_day(day);
    if (!isWeekend(day + 1)) cease = week_day(day);
  }
  return {first, onset, cease};
}

}  // namespace

WeekRule::WeekRule(Locale locale) : info(read_week_info(locale)) {}

WeekInfo WeekInfo::of(Locale locale) { return locale_week_info(locale); }

bool WeekInfo::isWeekend(const Date& date) const noexcept {
  const WeekDay day = date.getWeekDay();
  if (weekendOnset_ <= weekendCease_) return day >= weekendOnset_ && day <= weekendCease_;
  // The weekend runs past the end of the numbering, so a day on either side counts.
  return day >= weekendOnset_ || day <= weekendCease_;
}

}  // namespace vorn
