#pragma once

#include <optional>

#include <vorn/calendar/date.h>
#include <vorn/objects/enumerations/standard_beginning_date_variant.h>
#include <vorn/objects/enumerations/standard_period_variant.h>

// What the standard variants mean. `base` is the moment for which a rule is worked out; the empty date means now.
// Weeks begin on the day that the current process says.

namespace vorn {

struct DateRange {
  Date start;
  Date end;

  bool operator==(const DateRange&) const = default;
};

/// Both give nothing for Custom and for a number that is no variant.
std::optional<Date> apply_rule(StandardBeginningDateVariant variant, const Date& base);
std::optional<DateRange> apply_rule(StandardPeriodVariant variant, const Date& base);

}  // namespace vorn
