#include <algorithm>
#include <random>

#include <boost/multiprecision/cpp_int.hpp>

#include "numeric_fixtures.h"

namespace vorn {
namespace {

using Integer = boost::multiprecision::number<boost::multiprecision::cpp_int_backend<>, boost::multiprecision::et_off>;

Integer power_of_ten(int exponent) { return pow(Integer(10), static_cast<unsigned>(exponent)); }

/// The model of a number: `units` / 10^`scale`.
struct Exact {
  Integer units;
  int scale = 0;

  Integer at(int finerScale) const { return units * power_of_ten(finerScale - scale); }

  std::string text() const {
    const int places = std::max(scale, 0);
    std::string digits = abs(at(places)).str();
    digits.insert(0, static_cast<size_t>(std::max(places + 1 - static_cast<int>(digits.size()), 0)), '0');
    digits.insert(digits.end() - places, '.');
    digits.erase(digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.pop_back();
    return (units < 0 ? "-" : "") + digits;
  }
};

/// numerator / denominator to the nearest integer.
Integer rounded_quotient(const Integer& numerator, const Integer& denominator, bool halfAway) {
  const Integer magnitude = (2 * abs(numerator) + abs(denominator) - (halfAway ? 0 : 1)) / (2 * abs(denominator));
  return (numerator < 0) != (denominator < 0) ? -magnitude : magnitude;
}

void expect_result(const Numeric& result, const Exact& expected) {
  EXPECT_EQ(text_of(result), expected.text());
  // A zero limb left at either end doesn't always show in the text.
  EXPECT_EQ(result.limbs().size(), Numeric::parse(expected.text()).limbs().size());
}

class NumericModel : public testing::Test {
 protected:
  static constexpr int kRounds = 4000;

  int between(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  /// Limbs lean toward the values at which carries, borrows and digit estimates go wrong.
  Exact next() {
    constexpr int kEdges[] = {0, 0, 1, 1, 999'999'999, 999'999'999, 999'999'998, 500'000'000};
    Exact number{0, 9 * between(-2, 5)};
    // Now and then an operand outgrows the working storage on the stack.
    for (int limbs = between(0, 199) == 0 ? 300 : between(0, 6); limbs > 0; --limbs) {
      number.units =
          number.units * 1'000'000'000 + (between(0, 3) > 0 ? kEdges[between(0, 7)] : between(0, 999'999'999));
    }
    if (between(0, 1) == 0) number.units = -number.units;
    return number;
  }

 private:
  std::mt19937 random_{20240229};
};

TEST_F(NumericModel, ArithmeticAgreesWithExactIntegers) {
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    const Exact a = next();
    const Exact b = next();
    SCOPED_TRACE(a.text() + " and " + b.text());
    const Numeric x = Numeric::parse(a.text());
    const Numeric y = Numeric::parse(b.text());
    const int scale = std::max(a.scale, b.scale);
    const Integer left = a.at(scale);
    const Integer right = b.at(scale);

    EXPECT_EQ(x.compare(y), (left - right).sign());
    expect_result(x + y, {left + right, scale});
    expect_result(x - y, {left - right, scale});
    expect_result(x * y, {left * right, 2 * scale});
    if (right == 0) continue;
    expect_result(x % y, {left % right, scale});

    const int divisorIntegerLimbs = static_cast<int>(y.limbs().size()) - y.fractionLimbCount();
    const int places = 9 * (std::max(x.fractionLimbCount(), 0) + divisorIntegerLimbs + 2);
    const Integer quotient =
        rounded_quotient(left * power_of_ten(std::max(places, 0)), right * power_of_ten(std::max(-places, 0)), true);
    expect_result(x / y, {quotient, places});
  }
}

TEST_F(NumericModel, RoundingAgreesWithExactIntegers) {
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    const Exact a = next();
    const int digits = between(0, 1) == 0 ? between(-40, 50) : 9 * between(-4, 5) - between(0, 1);
    SCOPED_TRACE(a.text() + " to " + std::to_string(digits));
    const Numeric x = Numeric::parse(a.text());
    const int scale = std::max({a.scale, digits, 0});

    for (const bool halfAway : {false, true}) {
      const Exact expected{rounded_quotient(a.at(scale), power_of_ten(scale - digits), halfAway), digits};
      EXPECT_EQ(text_of(x.round(digits, static_cast<NumericRoundMode>(halfAway))), expected.text());
    }
    const Integer one = power_of_ten(scale);
    EXPECT_EQ(text_of(x.floor()), Exact{(a.at(scale) - (a.units < 0 ? one - 1 : 0)) / one}.text());
  }
}

}  // namespace
}  // namespace vorn
