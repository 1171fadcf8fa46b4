/*
 * Lets GoogleTest failure messages show a date as raw ticks plus its XML text, and a span as
 * ticks.
 */
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include <vorn/calendar/date.h>

#include "support/printers.h"

namespace vorn {

inline void PrintTo(const Date& date, std::ostream* out) {
  *out << date.getTicks() << " (" << testing::PrintToString(date.toXMLString()) << ')';
}

inline void PrintTo(const DateSpan& span, std::ostream* out) { *out << span.getTicks() << " ticks"; }

}  // namespace vorn
