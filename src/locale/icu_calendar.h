#pragma once

#include <memory>

#include <unicode/gregocal.h>

#include <vorn/calendar/date.h>
#include <vorn/locale/locale.h>

namespace vorn {

/// ICU counts whole milliseconds since 1970.
inline UDate icu_time(Date date) noexcept {
  const int64_t milliseconds = (date - Date(Date::kUnixEpochTicks)).getTicks() / kTicksPerMillisecond;
  return static_cast<UDate>(milliseconds);
}

/// Makes a calendar that is Gregorian at heart count as Date does, with no Julian period. Leaves others alone.
void make_proleptic(icu::Calendar& calendar);

/// A proleptic Gregorian calendar in GMT with the week rules of `locale`.
std::unique_ptr<icu::Calendar> open_gregorian_calendar(Locale locale);

}  // namespace vorn
