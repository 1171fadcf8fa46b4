#pragma once

#include <vorn/base/strings.h>
#include <vorn/values/term.h>

// Format strings say how a number, a date or a Boolean becomes text: "ND=10; NFD=2; NDS=,", "DF=dd.MM.yyyy",
// "BF=Off; BT=On". They are parameter strings (<vorn/buffers/params_string.h>) of the keywords below, in either
// language. Unknown keywords, unknown locales and values that make no sense are ignored.

namespace vorn {

class GenericValue;
class Numeric;
class TypedValue;

/// The locale whose formats are used in place of the calling thread's.
inline constexpr Term kLocaleName{u"L", u"Л"};

// For numbers. Letter case counts, the last of a repeated keyword holds, and a malformed pair ends the reading.

/// All digits. A number that needs more becomes the largest that fits.
inline constexpr Term kNumDigits{u"ND", u"ЧЦ"};
/// The digits after the point: by default all, or none if kNumDigits is given.
inline constexpr Term kNumFractDigits{u"NFD", u"ЧДЦ"};
/// Moves the point that many places to the left. Repeated shifts add up.
inline constexpr Term kNumShift{u"NS", u"ЧС"};
inline constexpr Term kNumDecSeparator{u"NDS", u"ЧРД"};
inline constexpr Term kNumGroupSeparator{u"NGS", u"ЧРГ"};
/// The text of zero, which otherwise has none. With an empty value zero is written like any number.
inline constexpr Term kNumZero{u"NZ", u"ЧН"};
/// Pads the integer part to the width that kNumDigits leaves it.
inline constexpr Term kNumLeadingZeroes{u"NLZ", u"ЧВН"};
/// As in NumericFormat::setWin32Grouping.
inline constexpr Term kNumGrouping{u"NG", u"ЧГ"};
/// As in NumericFormat::setWin32NegativeOrder.
inline constexpr Term kNumNegOrder{u"NN", u"ЧО"};
/// A text in which "N" or "Ч", outside quotes, stands for the number.
inline constexpr Term kNumNumPattern{u"NF", u"ЧФ"};

// For dates and Booleans. Letter case is ignored, the Russian keyword and then the first occurrence hold, and a syntax
// error discards the whole string.

/// As in DateFormat::parseOxPattern.
inline constexpr Term kDateFormat{u"DF", u"ДФ"};
/// One of the locale's patterns: "D" the short date, "DD" the long one, "T" the time, "DT" or "DDT" both.
inline constexpr Term kDateLocalFormat{u"DLF", u"ДЛФ"};
/// The text of the empty date, which otherwise has none. With an empty value it is written like any date.
inline constexpr Term kDateEmpty{u"DE", u"ДП"};
inline constexpr Term kBoolFalse{u"BF", u"БЛ"};
inline constexpr Term kBoolTrue{u"BT", u"БИ"};

/// The text of a number, a date or a Boolean under `formatString`; the usual text of any other value.
///
/// Throws NumericException (overflow) for a number that is to be shifted by more than 1024 places, given more than 1024
/// fraction digits, or padded to more than 999 integer digits.
VORN_API WString format(const GenericValue& value, const WString& formatString);

/// The text of a value in the shape of its domain's qualifiers. Zero, the empty date, Null and Undefined have none.
VORN_API WString format(const TypedValue& value);

/// The magnitude of `number`, with a point and without grouping, whatever the locale. Only ND, NFD, NS and NLZ count,
/// within the same limits, and zero is written like any number.
VORN_API WString canonical_format(const Numeric& number, const WString& formatString);

/// The name of the locale in which `formatString` would write a number.
VORN_API WString get_locale_name_from_format(const WString& formatString);

}  // namespace vorn
