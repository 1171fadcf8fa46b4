#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <tsu/string.h>
#include <tsu/utf8.h>
#include <vorn/calendar/date.h>
#include <vorn/numeric/numeric.h>

// GoogleTest finds PrintTo by argument-dependent lookup; without one it shows a value as its units or bytes.

namespace vorn::test {

inline std::string utf8(std::u16string_view text) { return std::string(tsu::to_utf8(text).view()); }

}  // namespace vorn::test

namespace tsu {

inline void PrintTo(const CString& text, std::ostream* out) { *out << '"' << text.view() << '"'; }

inline void PrintTo(const WString& text, std::ostream* out) {
  *out << 'u';
  PrintTo(to_utf8(text), out);
}

}  // namespace tsu

namespace vorn {

inline void PrintTo(const Numeric& number, std::ostream* out) { *out << test::utf8(number.toString()); }

inline void PrintTo(const Date& date, std::ostream* out) {
  *out << date.getTicks() << " (" << test::utf8(date.toXMLString()) << ')';
}

inline void PrintTo(const DateSpan& span, std::ostream* out) { *out << span.getTicks() << " ticks"; }

}  // namespace vorn
