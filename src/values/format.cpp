/*
 * Turns values into text, either by a format string or by the qualifiers of the value's type. Both
 * format() functions look for a payload they know, a number or a date, and with a format string
 * also a boolean; other values fall through to to_string(). Numbers with a format string go to
 * NumberStyle, while dates and booleans look up keywords in the string and otherwise use the
 * formats of the locale.
 */
#include <algorithm>
#include <optional>

#include <vorn/buffers/params_string.h>
#include <vorn/locale/current_formats.h>
#include <vorn/values/format.h>
#include <vorn/values/typed_value.h>

#include "values/number_style.h"

namespace vorn {
namespace {

using Pattern = DateFormat::Pattern;

std::optional<WString> find_keyword(const ParamsWString& params, const Term& keyword) {
  WString value;
  // The Russian keyword wins if both are given. The optional tells a missing keyword from one with
  // an empty value, a difference that format_date() relies on.
  if (params.param(keyword.russian, value) || params.param(keyword.english, value)) return value;
  return std::nullopt;
}

/// The format of the locale that `params` names, else the calling thread's.
template <class Format>
Format choose_format(const ParamsWString& params, Format (*current)()) {
  const std::optional<WString> name = find_keyword(params, kLocaleName);
  const std::optional<Locale> locale = name ? find_locale_entry(name->view()) : std::nullopt;
  // An unknown locale name is no error: it leads to the calling thread's format, just as a missing
  // one does.
  return locale ? Format(*locale) : current();
}

// Only the number of day letters and the presence of a time letter matter, in Latin or Cyrillic:
// "D" gives the short date, "DD" the long date, "DDT" the long date with time, "T" the time alone,
// and no letters the short date with time.
Pattern local_pattern(std::u16string_view letters) {
  const auto count = [letters](std::u16string_view wanted) {
    return std::ranges::count_if(letters, [wanted](char16_t unit) { return wanted.find(unit) != wanted.npos; });
  };
  const bool withTime = count(u"TtВв") != 0;
  switch (count(u"DdДд")) {
    case 0:
      return withTime ? Pattern::Time : Pattern::ShortDateTime;
    case 1:
      return withTime ? Pattern::ShortDateTime : Pattern::ShortDate;
    default:
      return withTime ? Pattern::LongDateTime : Pattern::LongDate;
  }
}

WString format_date(const Date& date, const ParamsWString& params) {
  if (date.isEmpty()) {
    const std::optional<WString> text = find_keyword(params, kDateEmpty);
    if (!text) return {};
    // A keyword with an empty value does not end here: the empty date is then formatted like any
    // other, while a missing keyword gives empty text.
    if (!text->empty()) return *text;
  }
  const DateFormat format = choose_format(params, current_date_format);
  // An explicit pattern takes precedence, and the local format is then not looked at.
  if (const auto pattern = find_keyword(params, kDateFormat)) {
    return format.format(date, DateFormat::parseOxPattern(*pattern));
  }
  return format.format(date, local_pattern(find_keyword(params, kDateLocalFormat).value_or(WString())));
}

WString format_boolean(bool flag, const ParamsWString& params) {
  // The keyword's text is used even if it is empty; the locale's word serves only when the keyword
  // is missing.
  if (const auto text = find_keyword(params, flag ? kBoolTrue : kBoolFalse)) return *text;
  return choose_format(params, current_bool_format).format(flag);
}

WString format_in_shape(const Numeric& number, const NumericQualifiers& shape) {
  if (number.isZero()) return {};
  const NumericFormat format = current_numeric_format();
  // A length of 0 sets no limit, so the number is formatted without widths.
  if (shape.length() == 0) return format.format(number);
  return format.format(number, shape.integerLength(), 1, shape.precision(), shape.precision());
}

WString format_in_shape(const Date& date, const DateQualifiers& shape) {
  if (date.isEmpty()) return {};
  const Pattern pattern = shape.fractions() == DateQualifiers::kDate   ? Pattern::ShortDate
                          : shape.fractions() == DateQualifiers::kTime ? Pattern::Time
                                                                       : Pattern::ShortDateTime;
  return current_date_format().format(date, pattern);
}

}  // namespace

WString format(const GenericValue& value, const WString& formatString) {
  // Keeps the value alive while the payload pointers below are in use.
  const InterfacePtr<IValue> held = value.getIValue();
  if (const auto* number = payload_of<Numeric>(*held)) return NumberStyle(formatString).format(*number);
  if (const auto* date = payload_of<Date>(*held)) return format_date(*date, formatString);
  if (const auto* flag = payload_of<bool>(*held)) return format_boolean(*flag, formatString);
  return to_string(value);
}

// Zero and the empty date give empty text here, unlike in the function above, where the format
// string decides.
WString format(const TypedValue& value) {
  IValue& held = *value._getIValue();
  const TypeDomain domain = value.typeDomain();
  if (const auto* number = payload_of<Numeric>(held)) return format_in_shape(*number, domain.getNumericQualifiers());
  if (const auto* date = payload_of<Date>(held)) return format_in_shape(*date, domain.getDateQualifiers());
  return to_string(value);
}

WString canonical_format(const Numeric& number, const WString& formatString) {
  return NumberStyle(formatString).formatCanonical(number);
}

WString get_locale_name_from_format(const WString& formatString) { return NumberStyle(formatString).locale().name(); }

}  // namespace vorn
