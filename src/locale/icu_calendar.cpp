/*
 * Makes ICU's Gregorian calendars use Gregorian rules for early dates too, where ICU would switch
 * to Julian ones.
 */
#include "locale/icu_calendar.h"

#include "locale/icu_text.h"

namespace vorn {

void make_proleptic(icu::Calendar& calendar) {
  // In milliseconds from 1970, this lies over 31,000 years back.
  constexpr UDate kLongBeforeYearOne = -1e15;
  UErrorCode status = U_ZERO_ERROR;
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(&calendar)) {
    gregorian->setGregorianChange(kLongBeforeYearOne, status);
  }
}

std::unique_ptr<icu::Calendar> open_gregorian_calendar(Locale locale) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = adopt_icu<icu::Calendar>(new icu::GregorianCalendar(*icu::TimeZone::getGMT(), locale.key(), status));
  make_proleptic(*calendar);
  return calendar;
}

}  // namespace vorn
