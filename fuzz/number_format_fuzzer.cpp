/*
 * Formats a number in a chosen locale and parses the result back, first in full and then under
 * digit limits. Text that doesn't parse is replaced by a fixed number, so the checks still run.
 */
#include <vorn/locale/numeric_format.h>
#include <vorn/numeric/numeric.h>

#include "fuzzer.h"

// One byte picks the locale and two give digit limits. The rest is read as a number, and as a grouping text.

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  constexpr size_t kHeaderSize = 3;
  if (size < kHeaderSize) return 0;
  static const std::vector<WString> locales = Locale::availableLocales();
  NumericFormat format{Locale(locales[data[0]])};
  // The limits span 1 to 32 integer digits and 0 to 31 fraction digits.
  const uint32_t maxInteger = 1 + data[1] % 32;
  const uint32_t maxFraction = data[2] % 32;
  const std::u16string text = fuzz::as_text(data + kHeaderSize, size - kHeaderSize);

  Numeric number;
  if (!format.parse(text, number)) number = 1234567.891;
  Numeric again;
  fuzz::require(format.parse(format.format(number), again) && again == number);

  fuzz::require(format.parse(format.format(number, maxInteger, maxFraction), again));
  const Numeric rounded = number.round(static_cast<int>(maxFraction), NumericRoundMode::Round15as20);
  const Numeric bound = Numeric(10).pow(maxInteger);
  // A rounded number that fits must come back exactly. With two integer digits and no fraction,
  // 99.6 rounds to 100, which doesn't fit, so only a magnitude below 100 and the sign are
  // required.
  fuzz::require(rounded.abs() < bound ? again == rounded : again.abs() < bound && again.sign() == number.sign());

  format.setWin32Grouping(text);
  fuzz::require(!format.format(number).empty());
  return 0;
}
