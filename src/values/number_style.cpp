/*
 * Turns a format string into number text. The constructor passes each name and value to read(),
 * which fills the optional fields; an unset one leaves the choice to the locale or the current
 * numeric format. format() shifts the point, settles what zero shows, then writes with the
 * combined format and digit limits and fills the pattern. formatCanonical() shares the shift and
 * the limits, but ignores the sign, locale, separators, zero text and pattern.
 */
#include "values/number_style.h"

#include <algorithm>
#include <cstdlib>

#include <vorn/buffers/params_string.h>
#include <vorn/errors/numeric_exception.h>
#include <vorn/locale/current_formats.h>
#include <vorn/text/number_text.h>
#include <vorn/values/format.h>

namespace vorn {
namespace {

constexpr int64_t kMaxShift = 1024;
constexpr uint32_t kMaxFractionDigits = 1024;
/// ICU pads no further.
constexpr uint32_t kMaxPaddedDigits = 999;

constexpr std::u16string_view kNegativeOrders = u"01234";

uint32_t read_count(const WString& text) { return static_cast<uint32_t>(std::max(string_tol(text.c_str()), 0)); }

/// `number` divided by 10 to the power of `places`, exactly.
Numeric shift_point(const Numeric& number, int64_t places) {
  if (places == 0) return number;
  // The factor's text has a character for each place, so this bounds its length before it is
  // built.
  if (std::abs(places) > kMaxShift) throw NumericException(NumericError::Overflow);
  // Multiplying by a decimal factor avoids a division: 2 places give ".01", so 1234 becomes 12.34,
  // and -2 places give "100".
  const CString factor = places > 0 ? "." + CString(static_cast<size_t>(places - 1), '0') + "1"
                                    : "1" + CString(static_cast<size_t>(-places), '0');
  return number * Numeric::parse(factor.view());
}

/// Either quote opens or closes literal text, and a doubled one stands for itself.
WString fill_pattern(std::u16string_view pattern, std::u16string_view number) {
  WString text;
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t unit = pattern[i];
    if (unit == u'"' || unit == u'\'') {
      // Only the same mark twice counts as doubled, inside literal text or out; the increment
      // skips the second one, which would otherwise toggle `quoted`.
      if (pattern.substr(i + 1).starts_with(unit)) {
        text += pattern[++i];
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && (unit == u'N' || unit == u'Ч')) {
      text += number;
    } else {
      text += unit;
    }
  }
  return text;
}

}  // namespace

NumberStyle::NumberStyle(const WString& formatString) {
  for (ParamsIterator pair(formatString.c_str()); pair.next();) read(pair.name(), pair.value());
}

void NumberStyle::read(std::u16string_view name, const WString& value) {
  const auto is = [name](const Term& keyword) { return name == keyword.english || name == keyword.russian; };
  if (is(kNumFractDigits)) {
    fractionDigits_ = read_count(value);
  } else if (is(kNumDigits)) {
    digits_ = read_count(value);
  } else if (is(kNumShift)) {
    // Repeated shifts add up instead of replacing each other: 2 and then 3 shift by 5.
    shift_ += string_tol(value.c_str());
  } else if (is(kNumLeadingZeroes)) {
    leadingZeros_ = true;
  } else if (is(kNumGrouping)) {
    grouping_ = value;
  } else if (is(kNumZero)) {
    zeroText_ = value;
  } else if (is(kNumNumPattern)) {
    pattern_ = value;
  } else if (value.empty()) {
    // The branches for separators and negative order read value[0], so an empty value must stop
    // here. The settings above accept one: an empty zero text differs from an absent one.
    return;
  } else if (is(kNumDecSeparator)) {
    decimalSeparator_ = value[0];
  } else if (is(kNumGroupSeparator)) {
    groupSeparator_ = value[0];
  } else if (is(kNumNegOrder)) {
    if (kNegativeOrders.find(value[0]) != std::u16string_view::npos) negativeOrder_ = value[0] - u'0';
  } else if (is(kLocaleName)) {
    if (const auto locale = find_locale_entry(value.view())) locale_ = locale;
  }
}

Locale NumberStyle::locale() const { return locale_ ? *locale_ : current_numeric_format().getLocale(); }

WString NumberStyle::format(const Numeric& number) const {
  const std::optional<DigitLimits> limits = digitLimits();
  Numeric shown = shift_point(number, shift_);
  // Rounding comes before the zero test, so that 0.4 with no fraction digits counts as zero if the
  // round mode takes it to 0.
  if (limits && limits->fraction == 0) shown = shown.round(0, current_round_mode());
  if (shown.isZero()) {
    // Without a zero text, zero shows as nothing; a non-empty one stands alone, without the
    // pattern; an empty one lets zero be written like other numbers.
    if (!zeroText_) return {};
    if (!zeroText_->empty()) return *zeroText_;
  }
  WString text = write(numericFormat(), shown, limits);
  if (pattern_) return fill_pattern(*pattern_, text);
  return text;
}

WString NumberStyle::formatCanonical(const Numeric& number) const {
  NumericFormat format(Locale::invariant());
  format.setDecimalSeparator(u'.');
  format.setWin32Grouping({});
  return write(format, shift_point(number.abs(), shift_), digitLimits());
}

std::optional<NumberStyle::DigitLimits> NumberStyle::digitLimits() const {
  if (!digits_ && !fractionDigits_) return std::nullopt;
  DigitLimits limits{.fraction = fractionDigits_.value_or(0)};
  if (const uint32_t total = digits_.value_or(0); total != 0) {
    // The cap keeps the subtraction below from wrapping. 5 digits with 2 in the fraction leave at
    // most 3 integer digits and at least 1, or 3 with leading zeros; 2 digits with 5 in the
    // fraction become 2 and 0.
    limits.fraction = std::min(limits.fraction, total);
    limits.maxInteger = total - limits.fraction;
    limits.minInteger = leadingZeros_ ? limits.maxInteger : std::min(limits.maxInteger, 1U);
  }
  if (limits.fraction > kMaxFractionDigits || limits.minInteger > kMaxPaddedDigits) {
    throw NumericException(NumericError::Overflow);
  }
  return limits;
}

NumericFormat NumberStyle::numericFormat() const {
  NumericFormat format = locale_ ? NumericFormat(*locale_) : current_numeric_format();
  if (decimalSeparator_) format.setDecimalSeparator(*decimalSeparator_);
  if (groupSeparator_) format.setGroupingSeparator(*groupSeparator_);
  if (grouping_) format.setWin32Grouping(*grouping_);
  if (negativeOrder_) format.setWin32NegativeOrder(*negativeOrder_);
  return format;
}

WString NumberStyle::write(const NumericFormat& format, const Numeric& number,
                           const std::optional<DigitLimits>& limits) {
  if (!limits) return format.format(number);
  return format.format(number, limits->maxInteger, limits->minInteger, limits->fraction, limits->fraction);
}

}  // namespace vorn
