#pragma once

#include <array>
#include <memory>
#include <optional>

#include <unicode/calendar.h>
#include <unicode/coll.h>
#include <unicode/decimfmt.h>
#include <unicode/smpdtfmt.h>

#include <halvo/string.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/week_info.h>

// What all formats and collators of one locale share. A record is made on first use, is never changed while it is
// shared, and stays cached until the module shuts down. The ICU objects in it are only read or cloned.

namespace vorn {

/// What a NumericFormat's setters have put in place of the locale's settings.
struct NumberOverrides {
  std::optional<char16_t> decimalSeparator;
  std::optional<char16_t> groupingSeparator;
  std::optional<uint32_t> groupingSize;
  std::optional<uint32_t> secondaryGroupingSize;
  std::optional<halvo::String<char16_t>> positivePrefix;
  std::optional<halvo::String<char16_t>> positiveSuffix;
  std::optional<halvo::String<char16_t>> negativePrefix;
  std::optional<halvo::String<char16_t>> negativeSuffix;

  bool operator==(const NumberOverrides&) const = default;
};

struct NumberFormatHandle final : Refcountable<NumberFormatHandle> {
  explicit NumberFormatHandle(Locale locale);

  std::shared_ptr<const icu::DecimalFormat> prototype;
  NumberOverrides overrides;
};

struct DateFormatData final : Refcountable<DateFormatData> {
  static constexpr size_t kPatternCount = 6;

  explicit DateFormatData(Locale locale);

  std::shared_ptr<const icu::SimpleDateFormat> prototype;
  std::array<WString, kPatternCount> patterns;  ///< Indexed by DateFormat::Pattern.
  WString fullDatePattern;
};

struct CollatorPair final : Refcountable<CollatorPair> {
  explicit CollatorPair(Locale locale);

  std::unique_ptr<const icu::Collator> tertiary;
  std::unique_ptr<const icu::Collator> secondary;
};

struct WeekRule final : Refcountable<WeekRule> {
  explicit WeekRule(Locale locale);

  WeekInfo info;
};

/// The record for its holder to change: a copy of it, unless nobody else has it.
template <class Record>
Record& unshare(SharedPtr<Record>& record) {
  if (record->refcount() > 1) record = SharedPtr<Record>::make(*record);
  return *record;
}

SharedPtr<NumberFormatHandle> acquire_number_format(Locale locale);
SharedPtr<DateFormatData> acquire_date_format_data(Locale locale);
SharedPtr<CollatorPair> acquire_collator_pair(Locale locale);
WeekInfo locale_week_info(Locale locale);

}  // namespace vorn
