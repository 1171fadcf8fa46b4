/*
 * Formats a few booleans, dates and numbers with the input as the format string and bounds the
 * length of the numbers' texts. Booleans and dates are formatted outside the try block, so any
 * exception from them is a finding.
 */
#include <vorn/errors/numeric_exception.h>
#include <vorn/values/format.h>
#include <vorn/values/value.h>

#include "fuzzer.h"
#include "support/test_process.h"

// The input is a format string. Only an overflow may refuse it, and no count in it may size the text.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  constexpr size_t kMaxNumberLength = 8192;

  const WString text(std::u16string_view(fuzz::as_text(data, size)));
  for (const Value& value : {Value(true), Value(false), Value(Date()), Value(Date(2024, 2, 29, 23, 59, 59))}) {
    format(value, text);
  }
  fuzz::require(!get_locale_name_from_format(text).empty());

  try {
    for (const Numeric& number : {Numeric(), Numeric::parse("-0.4"), Numeric::parse("1234567890.0987654321")}) {
      // The bound grows with the format: one of 9 units allows 10 times 8192.
      fuzz::require(format(Value(number), text).size() <= kMaxNumberLength * (text.size() + 1));
      const WString canonical = canonical_format(number, text);
      fuzz::require(canonical.size() <= kMaxNumberLength);
      // This holds for -0.4 too, so the canonical form carries no sign.
      fuzz::require(canonical.view().find_first_not_of(u"0123456789.") == std::u16string_view::npos);
    }
  } catch (const NumericException& exception) {
    fuzz::require(exception.reason() == NumericError::Overflow);
  }
  return 0;
}
