#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/locale/week_info.h>

namespace vorn {

struct IListInStream;
struct IListOutStream;

/// A locale's name with the settings that an application or a user puts in place of the locale's own.
///
/// An empty text or a zero keeps the locale's setting. Whatever needs the locale throws LocaleException when
/// localeName() names none.
class VORN_API OxLocaleInfo {
 public:
  /// The codes of NumericFormat::setWin32NegativeOrder().
  enum class NegativeOrder : int32_t {
    OfLocale = -1,
    Parentheses,
    LeadingMinus,
    LeadingMinusSpace,
    TrailingMinus,
    TrailingSpaceMinus,
  };

  OxLocaleInfo() = default;
  OxLocaleInfo(WString localeName, char16_t decimalSeparator, char16_t groupSeparator, WString digitGrouping,
               NegativeOrder negativeOrder, WString falseName, WString trueName, WString shortDateFormat,
               WString timeFormat, bool useSeanceFormats, int32_t firstDayOfWeek);

  const WString& localeName() const noexcept { return localeName_; }
  char16_t decimalSeparator() const noexcept { return decimalSeparator_; }
  char16_t groupSeparator() const noexcept { return groupSeparator_; }
  /// A text for NumericFormat::setWin32Grouping().
  const WString& digitGrouping() const noexcept { return digitGrouping_; }
  NegativeOrder negativeOrder() const noexcept { return negativeOrder_; }
  const WString& falseName() const noexcept { return falseName_; }
  const WString& trueName() const noexcept { return trueName_; }
  /// This pattern and the next are in the notation of DateFormat::parseOxPattern().
  const WString& shortDateFormat() const noexcept { return shortDateFormat_; }
  const WString& timeFormat() const noexcept { return timeFormat_; }
  /// Carried for the users of the settings; changes nothing here.
  bool useSeanceFormats() const noexcept { return useSeanceFormats_; }
  /// A WeekDay or 0, as stored; getFirstDayOfWeek() gives the day in effect.
  int32_t firstDayOfWeek() const noexcept { return firstDayOfWeek_; }

  Locale createLocale() const { return Locale(localeName_); }
  NumericFormat createNumericFormat() const;
  DateFormat createDateFormat() const;
  BoolFormat createBoolFormat() const { return createBoolFormat(createLocale()); }
  /// The words of another locale, with the same replacements.
  BoolFormat createBoolFormat(Locale locale) const;
  WeekDay getFirstDayOfWeek() const;

  /// One list of the eleven settings in the constructor's order, the separators as 16-bit numbers.
  void serialize(IListOutStream* out) const;

  /// Older lists lack the last one or two items, which then read as false and 0; further items are skipped. Changes
  /// nothing when it throws.
  void deserialize(IListInStream* in);

 private:
  WString localeName_;
  char16_t decimalSeparator_ = 0;
  char16_t groupSeparator_ = 0;
  WString digitGrouping_;
  NegativeOrder negativeOrder_ = NegativeOrder::OfLocale;
  WString falseName_;
  WString trueName_;
  WString shortDateFormat_;
  WString timeFormat_;
  bool useSeanceFormats_ = true;
  int32_t firstDayOfWeek_ = 0;
};

}  // namespace vorn
