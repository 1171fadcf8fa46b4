/*
 * Raises a Numeric to a power: exactly for whole exponents of one limb, and through doubles for
 * the rest.
 */
#include <bit>
#include <cmath>

#include <vorn/base/io/failures.h>
#include <vorn/numeric/digit_counts.h>
#include <vorn/numeric/numeric.h>
#include <vorn/numeric/numeric_limits.h>

namespace vorn {
namespace {

Numeric approximate_power(const Numeric& base, const Numeric& exponent) {
  if (base.sign() < 0) throw_numeric_exception(NumericError::NegativePow);
  if (base.isZero() && exponent.sign() < 0) throw_numeric_exception(NumericError::DivideByZero);
  return std::pow(static_cast<double>(base), static_cast<double>(exponent));
}

Numeric exact_power(const Numeric& base, uint32_t exponent) {
  const unsigned limit = NumericLimits::current();
  Numeric power = 1;
  // Squares and multiplies from the highest bit: exponent 5, binary 101, goes through base, base^2
  // and base^4 * base. Exponent 0 skips the loop and gives 1.
  for (uint32_t bit = std::bit_floor(exponent); bit != 0; bit >>= 1) {
    power *= power;
    if ((exponent & bit) != 0) power *= base;
    // Checked at each step, so that a hopeless power stops before it grows huge.
    if (limit != 0 && DigitCounts(power).integer > limit) throw_numeric_exception(NumericError::Overflow);
  }
  return power;
}

}  // namespace

Numeric& Numeric::pow(const Numeric& exponent) {
  if (!exponent.isInteger() || exponent.integerLimbCount() > 1) return *this = approximate_power(*this, exponent);
  Numeric power = exact_power(*this, exponent.getDigit(0));
  // `exponent` may be this very number, so its sign is read before the assignment.
  return *this = exponent.sign_ < 0 ? 1 / power : std::move(power);
}

}  // namespace vorn
