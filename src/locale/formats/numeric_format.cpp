/*
 * Writes numbers as locale text and reads them back through ICU. Numbers are rounded and clamped
 * here and reach ICU as decimal text, which leaves it the padding, separators and affixes. What a
 * caller sets is kept in a handle that formats of one locale share until a setter makes a private
 * copy. The ICU formats are borrowed by locale, padding and those settings, and stay unchanged
 * once built.
 */
#include <charconv>

#include <vorn/locale/current_formats.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/numeric/digit_counts.h>
#include <vorn/text/characters.h>
#include <vorn/text/split.h>

#include "locale/borrowed.h"
#include "locale/icu_text.h"
#include "locale/locale_cache.h"

namespace vorn {
namespace {

using Symbols = icu::DecimalFormatSymbols;

/// ICU keeps group sizes and counts of fraction digits in 16 bits.
constexpr uint32_t kIcuMaxCount = 32767;
/// ICU takes no higher maximum of fraction digits (a higher minimum raises it all the same), and ignores a higher
/// minimum of integer digits.
constexpr uint32_t kIcuMaxLimit = 999;
constexpr uint32_t kMaxExponent = 999;

/// The limits that ICU gets. Numbers reach it rounded and fitting, so callers' many limits come down to few of these.
struct Padding {
  // False when the caller allows no integer digits; other maximums are met before ICU sees the
  // number.
  bool allowsInteger = true;
  bool allowsFraction = true;
  uint32_t minIntegerDigits = 1;
  uint32_t minFractionDigits = 0;

  bool operator==(const Padding&) const = default;
};

// Caps before the cast, so that 40000 becomes 32767 and no large unsigned count turns negative.
int32_t icu_count(uint32_t count) { return static_cast<int32_t>(std::min(count, kIcuMaxCount)); }

void apply(const NumberOverrides& overrides, icu::DecimalFormat& format) {
  if (overrides.decimalSeparator || overrides.groupingSeparator) {
    Symbols symbols = *format.getDecimalFormatSymbols();
    if (const auto& unit = overrides.decimalSeparator) symbols.setSymbol(Symbols::kDecimalSeparatorSymbol, *unit);
    if (const auto& unit = overrides.groupingSeparator) symbols.setSymbol(Symbols::kGroupingSeparatorSymbol, *unit);
    format.setDecimalFormatSymbols(symbols);
  }
  if (const auto& size = overrides.groupingSize) {
    // The size alone neither ends the groups of Indian locales nor starts any in en_US_POSIX.
    format.setGroupingUsed(*size != 0);
    format.setGroupingSize(icu_count(*size));
  }
  if (const auto& size = overrides.secondaryGroupingSize) format.setSecondaryGroupingSize(icu_count(*size));
  if (const auto& text = overrides.positivePrefix) format.setPositivePrefix(icu_alias(*text));
  if (const auto& text = overrides.positiveSuffix) format.setPositiveSuffix(icu_alias(*text));
  if (const auto& text = overrides.negativePrefix) format.setNegativePrefix(icu_alias(*text));
  if (const auto& text = overrides.negativeSuffix) format.setNegativeSuffix(icu_alias(*text));
}

// Sets each maximum before its minimum, because ICU lets the later of two conflicting limits win.
// With the order turned round, a minimum of 1200 fraction digits would be cut to 999.
void apply(const Padding& padding, icu::DecimalFormat& format) {
  if (!padding.allowsInteger) format.setMaximumIntegerDigits(0);
  format.setMinimumIntegerDigits(icu_count(padding.minIntegerDigits));
  format.setMaximumFractionDigits(padding.allowsFraction ? icu_count(kIcuMaxLimit) : 0);
  format.setMinimumFractionDigits(icu_count(padding.minFractionDigits));
}

/// An ICU format with everything set: each change of a setting makes ICU rebuild its formatter.
class ReadyNumberFormat {
 public:
  // Clones the prototype, which other formats share, and copies the overrides: edit() changes a
  // handle in place when it has a single holder, and serves() must still compare with what was
  // applied here.
  ReadyNumberFormat(Locale locale, const NumberFormatHandle& handle, const Padding& padding)
      : locale_(locale),
        padding_(padding),
        overrides_(handle.overrides),
        format_(adopt_icu<icu::DecimalFormat>(handle.prototype->clone())) {
    apply(overrides_, *format_);
    apply(padding_, *format_);
  }

  // The prototype needs no comparing: it is made from the locale alone, and setters touch just the
  // overrides.
  bool serves(Locale locale, const NumberFormatHandle& handle, const Padding& padding) const {
    return locale_ == locale && padding_ == padding && overrides_ == handle.overrides;
  }

  /// Empty when `decimal` has no digits.
  WString format(std::string_view decimal) const {
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    // Passing text instead of a double keeps digits that a double can't hold.
    format_->format(icu::StringPiece(decimal.data(), icu_length(decimal.size())), text, nullptr, status);
    return WString(view_of(text));
  }

  /// The number in the form "-1.5E+3"; empty unless only white space follows it.
  CString parse(std::u16string_view text) const {
    icu::Formattable value;
    icu::ParsePosition position;
    format_->parse(icu_alias(text), value, position);
    const auto end = static_cast<size_t>(position.getIndex());
    // An index of 0 means that nothing was read. "12 " passes, while "12a" gives the empty text.
    if (end == 0 || !is_blank_string(text.substr(end))) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece decimal = value.getDecimalNumber(status);
    return CString(decimal.data(), static_cast<size_t>(decimal.size()));
  }

 private:
  Locale locale_;
  Padding padding_;
  NumberOverrides overrides_;
  std::unique_ptr<icu::DecimalFormat> format_;
};

// Past 999 fraction digits ICU's maximum would cut the number, so the minimum is raised to their
// count, which makes apply() lift the maximum too: 1200 digits come out whole. Up to 999 the
// padding stays untouched, and numbers of different lengths can use the same ready format.
WString format_decimal(Locale locale, const NumberFormatHandle& handle, std::string_view decimal,
                       uint32_t fractionDigits, Padding padding) {
  if (fractionDigits > kIcuMaxLimit) padding.minFractionDigits = std::max(padding.minFractionDigits, fractionDigits);
  return Borrowed<ReadyNumberFormat>(locale, handle, padding)->format(decimal);
}

CString decimal_text(const Numeric& number) {
  CString text;
  number.toString(text);
  return text;
}

// The largest number within the limits: 3 and 2 give "999.99", 0 and 2 give ".99". Two zeros leave
// no digit, for which format() returns the empty text.
CString nines(bool negative, uint32_t integerDigits, uint32_t fractionDigits) {
  CString text = negative ? "-" : "";
  text.append(integerDigits, '9');
  if (fractionDigits != 0) text.append(1, '.').append(fractionDigits, '9');
  return text;
}

/// Reads what follows the "E" of one of ICU's decimal numbers.
std::optional<int32_t> read_exponent(std::string_view text) {
  const bool negative = text.starts_with('-');
  // from_chars refuses a plus sign, and a minus too for an unsigned result, so the sign comes off
  // first.
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  uint32_t magnitude = 0;
  const std::errc error = std::from_chars(text.data(), text.data() + text.size(), magnitude).ec;
  if (error != std::errc{} || magnitude > kMaxExponent) return std::nullopt;
  return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

/// Gives nothing for the empty text, "NaN" and "Infinity".
std::optional<Numeric> read_decimal(const CString& decimal) {
  // Reading "1.5E+3" stops at the "E" with 1.5, and the exponent then scales that by 10 to the
  // power 3, giving 1500.
  Numeric number;
  const char* end = nullptr;
  number.fromString(decimal.c_str(), &end);
  // Empty text also ends at the terminator, so it has to be ruled out apart.
  if (*end == '\0' && !decimal.empty()) return number;
  if (*end != 'E') return std::nullopt;

  const std::optional<int32_t> exponent = read_exponent(end + 1);
  if (!exponent) return std::nullopt;
  number *= Numeric(10).pow(Numeric(*exponent));
  return number;
}

/// Takes the next run of ASCII digits off `text`.
std::optional<uint32_t> take_group_size(std::u16string_view& text) {
  while (!text.empty() && !is_ascii_digit(text.front())) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t size = 0;
  for (; !text.empty() && is_ascii_digit(text.front()); text.remove_prefix(1)) {
    // Clamped at each digit, so that a run of any length ends at kAllDigits instead of
    // overflowing.
    size = std::min<uint64_t>(size * 10 + (text.front() - u'0'), NumericFormat::kAllDigits);
  }
  return static_cast<uint32_t>(size);
}

char16_t symbol_of(const NumberFormatHandle& handle, Symbols::ENumberFormatSymbol symbol) {
  return handle.prototype->getDecimalFormatSymbols()->getConstSymbol(symbol).charAt(0);
}

// An override wins even when it is empty; without one the getter asks the shared prototype.
WString affix_of(const NumberFormatHandle& handle, std::optional<halvo::String<char16_t>> NumberOverrides::*setting,
                 icu::UnicodeString& (icu::DecimalFormat::*getter)(icu::UnicodeString&) const) {
  if (const auto& text = handle.overrides.*setting) return WString(std::u16string_view(*text));
  icu::UnicodeString text;
  return WString(view_of((*handle.prototype.*getter)(text)));
}

}  // namespace

NumberFormatHandle::NumberFormatHandle(Locale locale) {
  UErrorCode status = U_ZERO_ERROR;
  prototype = adopt_icu<icu::DecimalFormat>(icu::NumberFormat::createInstance(locale.key(), status));
}

NumericFormat::NumericFormat(Locale locale) : locale_(locale), handle_(acquire_number_format(locale)) {}
NumericFormat::NumericFormat(const NumericFormat&) noexcept = default;
NumericFormat& NumericFormat::operator=(const NumericFormat&) noexcept = default;
NumericFormat::~NumericFormat() = default;

WString NumericFormat::format(const Numeric& number) const {
  return format_decimal(locale_, *handle_, decimal_text(number), DigitCounts(number).fraction, {});
}

WString NumericFormat::format(const Numeric& number, uint32_t maxIntegerDigits, uint32_t maxFractionDigits) const {
  return format(number, maxIntegerDigits, 1, maxFractionDigits, 0);
}

WString NumericFormat::format(const Numeric& number, uint32_t maxIntegerDigits, uint32_t minIntegerDigits,
                              uint32_t maxFractionDigits, uint32_t minFractionDigits) const {
  const Padding padding{maxIntegerDigits != 0, maxFractionDigits != 0, std::min(minIntegerDigits, kIcuMaxLimit),
                        minFractionDigits};
  // Bounds the run of nines below too, which a caller's maximum of billions would otherwise make
  // just as long.
  maxFractionDigits = std::min(maxFractionDigits, kIcuMaxCount);
  // Rounding comes before counting because it can add an integer digit: 99.96 to one fraction
  // digit, rounded half up, is 100.0 and no longer fits two.
  const Numeric rounded = number.round(icu_count(maxFractionDigits), current_round_mode());
  const DigitCounts digits(rounded);
  if (digits.integer <= maxIntegerDigits) {
    return format_decimal(locale_, *handle_, decimal_text(rounded), digits.fraction, padding);
  }
  // A number that doesn't fit becomes the nearest limit: with 3 and 2 digits, 1234.5 gives 999.99
  // and -1234.5 gives -999.99.
  const CString largest = nines(rounded.sign() < 0, maxIntegerDigits, maxFractionDigits);
  return format_decimal(locale_, *handle_, largest, maxFractionDigits, padding);
}

// Leaves `number` as it was on failure. The default padding lets a parse use the same ready format
// as format() without limits.
bool NumericFormat::parse(std::u16string_view text, Numeric& number) const {
  const CString decimal = Borrowed<ReadyNumberFormat>(locale_, *handle_, Padding{})->parse(trim_left_view(text));
  std::optional<Numeric> parsed = read_decimal(decimal);
  if (parsed) number = std::move(*parsed);
  return parsed.has_value();
}

char16_t NumericFormat::getDecimalSeparator() const noexcept {
  return handle_->overrides.decimalSeparator.value_or(symbol_of(*handle_, Symbols::kDecimalSeparatorSymbol));
}

char16_t NumericFormat::getGroupingSeparator() const noexcept {
  return handle_->overrides.groupingSeparator.value_or(symbol_of(*handle_, Symbols::kGroupingSeparatorSymbol));
}

// Returns the size as it was set, not as ICU gets it: 40000 reads back as 40000 although ICU
// groups by 32767.
uint32_t NumericFormat::getGroupingSize() const noexcept {
  return handle_->overrides.groupingSize.value_or(handle_->prototype->getGroupingSize());
}

uint32_t NumericFormat::getSecondaryGroupingSize() const noexcept {
  return handle_->overrides.secondaryGroupingSize.value_or(handle_->prototype->getSecondaryGroupingSize());
}

WString NumericFormat::getPositivePrefix() const {
  return affix_of(*handle_, &NumberOverrides::positivePrefix, &icu::DecimalFormat::getPositivePrefix);
}

WString NumericFormat::getPositiveSuffix() const {
  return affix_of(*handle_, &NumberOverrides::positiveSuffix, &icu::DecimalFormat::getPositiveSuffix);
}

WString NumericFormat::getNegativePrefix() const {
  return affix_of(*handle_, &NumberOverrides::negativePrefix, &icu::DecimalFormat::getNegativePrefix);
}

WString NumericFormat::getNegativeSuffix() const {
  return affix_of(*handle_, &NumberOverrides::negativeSuffix, &icu::DecimalFormat::getNegativeSuffix);
}

// Setters change no ICU object: edit() gives a handle of this format's own, and the next format()
// or parse() asks for a ready format with the new overrides.
void NumericFormat::setDecimalSeparator(char16_t separator) { edit().overrides.decimalSeparator = separator; }
void NumericFormat::setGroupingSeparator(char16_t separator) { edit().overrides.groupingSeparator = separator; }
void NumericFormat::setGroupingSize(uint32_t size) { edit().overrides.groupingSize = size; }
void NumericFormat::setSecondaryGroupingSize(uint32_t size) { edit().overrides.secondaryGroupingSize = size; }
void NumericFormat::setPositivePrefix(std::u16string_view text) { edit().overrides.positivePrefix = text; }
void NumericFormat::setPositiveSuffix(std::u16string_view text) { edit().overrides.positiveSuffix = text; }
void NumericFormat::setNegativePrefix(std::u16string_view text) { edit().overrides.negativePrefix = text; }
void NumericFormat::setNegativeSuffix(std::u16string_view text) { edit().overrides.negativeSuffix = text; }

// Sizes run from the right. "3;2" groups 1234567 as 12,34,567; "3;0" repeats the 3, as ICU takes a
// second size of 0 to mean the first; "3" alone makes the second size kAllDigits. Text without
// digits turns grouping off.
void NumericFormat::setWin32Grouping(std::u16string_view grouping) {
  const std::optional<uint32_t> first = take_group_size(grouping);
  setGroupingSize(first.value_or(0));
  if (first) setSecondaryGroupingSize(take_group_size(grouping).value_or(kAllDigits));
}

// Orders 0 to 4 write minus five as (5), -5, - 5, 5- and 5 -. A higher order leaves the affixes as
// they are.
void NumericFormat::setWin32NegativeOrder(uint32_t order) {
  struct Affixes {
    std::u16string_view prefix;
    std::u16string_view suffix;
  };
  static constexpr Affixes kOrders[] = {{u"(", u")"}, {u"-", u""}, {u"- ", u""}, {u"", u"-"}, {u"", u" -"}};
  if (order >= std::size(kOrders)) return;
  // Both affixes are set even when empty, or the locale's minus would show besides the new sign.
  setNegativePrefix(kOrders[order].prefix);
  setNegativeSuffix(kOrders[order].suffix);
}

std::array<char16_t, 10> NumericFormat::getDigitSymbols() const {
  const Symbols& symbols = *handle_->prototype->getDecimalFormatSymbols();
  std::array<char16_t, 10> digits{};
  for (size_t i = 0; i < digits.size(); ++i) digits[i] = symbols.getConstDigitSymbol(static_cast<int32_t>(i)).charAt(0);
  return digits;
}

void NumericFormat::detach() { unshare(handle_); }

NumberFormatHandle& NumericFormat::edit() { return unshare(handle_); }

}  // namespace vorn
