/*
 * Reads two consecutive numbers from one text and tests them against text round trips and
 * arithmetic identities. The whole text is then offered to the hexadecimal and binary literal
 * parsers.
 */
#include <vector>

#include <vorn/errors/exceptions.h>
#include <vorn/numeric/numeric.h>

#include "fuzzer.h"

using vorn::Numeric;
using vorn::fuzz::require;

namespace {

void check_texts(const Numeric& number, unsigned length, unsigned precision) {
  const vorn::WString text = number.toString();
  size_t used = 0;
  require(Numeric::parse(text, &used) == number && used == text.size());

  constexpr auto kMode = vorn::NumericRoundMode::Round15as20;
  std::vector<char> buffer(length + 3);
  // When `digits` returns false there is no text to compare, and the rounding check is skipped.
  if (number.digits(buffer.data(), length, precision, kMode)) {
    require(Numeric().fromString(buffer.data()) == number.round(static_cast<int>(precision), kMode));
  }
}

void check_arithmetic(const Numeric& a, const Numeric& b) {
  require(a + b - b == a);
  require((a + b) * b == a * b + b * b);
  // The sums above hold for zero too, but everything below divides by `b`.
  if (b.isZero()) return;
  require(a.floor() * b % b == 0);
  const Numeric remainder = a % b;
  // The remainder is zero or takes the sign of the dividend: -7 % 3 must be -1, not 2.
  require(remainder.abs() < b.abs() && remainder.sign() * a.sign() >= 0);
  require((a - remainder) % b == 0 && (a / b).sign() == a.sign() * b.sign());
}

void check_literal(Numeric (*parse)(std::u16string_view), std::u16string_view text) {
  try {
    const Numeric number = parse(text);
    require(number.isInteger() && number.sign() >= 0);
  } catch (const vorn::IllegalArgumentException&) {
    // Most texts are no literal.
  }
}

}  // namespace

/// The input is two numbers in a row, or a literal.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = vorn::fuzz::as_text(data, size);
  size_t used = 0;
  const Numeric first = Numeric::parse(text, &used);
  // Reading resumes where the first number ended: "12-5" gives 12 with `used` at 2, then -5.
  const Numeric second = Numeric().fromString(text.c_str() + used);
  const auto precision = static_cast<unsigned>(size % 20);
  // The length is the precision plus 0 to 29, so it is never below the precision.
  check_texts(first, precision + static_cast<unsigned>(used % 30), precision);
  check_arithmetic(first, second);
  check_literal(vorn::create_numeric_from_hex_literal_string, text);
  check_literal(vorn::create_numeric_from_binary_literal_string, text);
  return 0;
}
