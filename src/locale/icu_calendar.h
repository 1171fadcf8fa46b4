#pragma once

#include <memory>

#include <unicode/gregocal.h>

#include <vorn/locale/locale.h>

namespace vorn {

/// Makes a calendar that is Gregorian at heart count as Date does, with no Julian period. Leaves others alone.
void make_proleptic(icu::Calendar& calendar);

/// A proleptic Gregorian calendar in GMT with the week rules of `locale`.
std::unique_ptr<icu::Calendar> open_gregorian_calendar(Locale locale);

}  // namespace vorn
