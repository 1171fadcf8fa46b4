/*
 * Times the formatting of six decimal amounts for the German locale, once by NumericFormat and
 * once by ICU's C number interface. Each function makes its formatter before the timed loop and
 * then formats the whole list in every iteration. The Comparison at the end joins the two under
 * one name.
 */
#include <string_view>
#include <vector>

#include <unicode/unum.h>

#include <vorn/locale/numeric_format.h>
#include <vorn/numeric/numeric.h>

#include "comparison.h"

namespace vorn::bench {
namespace {

constexpr int kThreads = 4;
// The longest whole part in kAmounts, 98765432101, has 11 digits, so this limit cuts none of them.
constexpr int kMaxIntegerDigits = 13;
constexpr int kFractionDigits = 2;
constexpr std::string_view kAmounts[] = {"1234567.891", "19.99", "-250", "0.125", "98765432101.5", "4200.004"};

void format_ours(benchmark::State& state) {
  const NumericFormat format{Locale(u"de_DE")};
  std::vector<Numeric> amounts;
  for (const std::string_view text : kAmounts) amounts.push_back(Numeric::parse(text));

  for (auto _ : state) {
    for (const Numeric& amount : amounts) {
      WString text = format.format(amount, kMaxIntegerDigits, 1, kFractionDigits, kFractionDigits);
      benchmark::DoNotOptimize(text);
    }
  }
}

void format_icu(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::LocalUNumberFormatPointer owner(unum_open(UNUM_DECIMAL, nullptr, 0, "de_DE", nullptr, &status));
  UNumberFormat* format = owner.getAlias();
  unum_setAttribute(format, UNUM_MAX_INTEGER_DIGITS, kMaxIntegerDigits);
  // This attribute sets the least and the greatest number of decimals together, as format_ours
  // does by passing kFractionDigits twice: -250 gets two zeros.
  unum_setAttribute(format, UNUM_FRACTION_DIGITS, kFractionDigits);

  for (auto _ : state) {
    for (const std::string_view amount : kAmounts) {
      char16_t text[64];
      // ICU reads the amount as decimal text of the given length, so no terminator is needed.
      unum_formatDecimal(format, amount.data(), static_cast<int32_t>(amount.size()), text, std::size(text), nullptr,
                         &status);
      benchmark::DoNotOptimize(text);
    }
  }
}

const Comparison kFormatNumber{"locale/format-number", 1.5, format_ours, format_icu, kThreads};

}  // namespace
}  // namespace vorn::bench
