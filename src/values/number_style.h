#pragma once

#include <cstdint>
#include <optional>

#include <vorn/base/strings.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/numeric/numeric.h>

namespace vorn {

/// What a format string says about numbers.
class NumberStyle {
 public:
  explicit NumberStyle(const WString& formatString);

  Locale locale() const;

  /// Both throw NumericException for counts that would make the text absurdly long.
  WString format(const Numeric& number) const;
  WString formatCanonical(const Numeric& number) const;

 private:
  struct DigitLimits {
    uint32_t maxInteger = NumericFormat::kAllDigits;
    uint32_t minInteger = 1;
    uint32_t fraction = 0;
  };

  void read(std::u16string_view name, const WString& value);

  /// Nothing if all digits are to be written.
  std::optional<DigitLimits> digitLimits() const;
  NumericFormat numericFormat() const;

  static WString write(const NumericFormat& format, const Numeric& number, const std::optional<DigitLimits>& limits);

  std::optional<Locale> locale_;
  int64_t shift_ = 0;
  std::optional<uint32_t> digits_;
  std::optional<uint32_t> fractionDigits_;
  bool leadingZeros_ = false;
  std::optional<char16_t> decimalSeparator_;
  std::optional<char16_t> groupSeparator_;
  std::optional<uint32_t> negativeOrder_;
  std::optional<WString> grouping_;
  std::optional<WString> zeroText_;
  std::optional<WString> pattern_;
};

}  // namespace vorn
