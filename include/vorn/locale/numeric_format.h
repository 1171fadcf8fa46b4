#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>
#include <vorn/locale/locale.h>

namespace vorn {

class Numeric;
struct NumberFormatHandle;

/// Writes and reads numbers with the separators, grouping, signs and digits of a locale.
///
/// Copies are cheap and independent: a setter changes only the object it is called on. Any number of threads may use
/// the const members of one object at once.
class VORN_API NumericFormat {
 public:
  /// The digit limit that limits nothing.
  static constexpr uint32_t kAllDigits = 2147483647;

  explicit NumericFormat(Locale locale);
  NumericFormat(const NumericFormat& other) noexcept;
  NumericFormat& operator=(const NumericFormat& other) noexcept;
  ~NumericFormat();

  Locale getLocale() const noexcept { return locale_; }

  /// Every digit of `number`. No form writes more than 32767 fraction digits or pads to more than 999 integer digits.
  WString format(const Numeric& number) const;

  /// `number` rounded to `maxFractionDigits` in the current process's round mode (half away from zero without a
  /// process). What is then too large becomes the largest number that fits: 12345 within 3 and 2 digits is 999.99.
  WString format(const Numeric& number, uint32_t maxIntegerDigits, uint32_t maxFractionDigits) const;

  /// The same, padded with zeros to the two minimums.
  WString format(const Numeric& number, uint32_t maxIntegerDigits, uint32_t minIntegerDigits,
                 uint32_t maxFractionDigits, uint32_t minFractionDigits) const;

  /// Reads one number, with nothing but white space around it and a decimal exponent below 1000 in magnitude.
  /// Leaves `number` alone and gives false for any other text.
  bool parse(std::u16string_view text, Numeric& number) const;

  char16_t getDecimalSeparator() const noexcept;
  void setDecimalSeparator(char16_t separator);

  char16_t getGroupingSeparator() const noexcept;
  void setGroupingSeparator(char16_t separator);

  /// The digits in the group next to the decimal separator; 0 for no grouping.
  uint32_t getGroupingSize() const noexcept;
  void setGroupingSize(uint32_t size);

  /// The digits in each further group; 0 for as many as in the first, kAllDigits for no further groups.
  uint32_t getSecondaryGroupingSize() const noexcept;
  void setSecondaryGroupingSize(uint32_t size);

  WString getPositivePrefix() const;
  void setPositivePrefix(std::u16string_view text);

  WString getPositiveSuffix() const;
  void setPositiveSuffix(std::u16string_view text);

  WString getNegativePrefix() const;
  void setNegativePrefix(std::u16string_view text);

  WString getNegativeSuffix() const;
  void setNegativeSuffix(std::u16string_view text);

  /// Sets both group sizes from a Windows grouping text: "3;0" gives 1,234,567, "3;2;0" gives 12,34,567, "3" gives
  /// 1234,567, and a text without digits gives 1234567.
  void setWin32Grouping(std::u16string_view grouping);

  /// Sets the negative prefix and suffix from a Windows order code: 0 "(5)", 1 "-5", 2 "- 5", 3 "5-", 4 "5 -".
  /// Any other code changes nothing.
  void setWin32NegativeOrder(uint32_t order);

  /// The locale's digits 0 to 9.
  std::array<char16_t, 10> getDigitSymbols() const;

  /// Stops sharing settings with other objects. Every setter does so by itself.
  void detach();

 private:
  NumberFormatHandle& edit();

  Locale locale_;
  SharedPtr<NumberFormatHandle> handle_;
};

}  // namespace vorn
