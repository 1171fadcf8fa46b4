#include <thread>

#include <vorn/numeric/numeric_limits.h>

#include "numeric_fixtures.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using NumericPower = test::ProcessTest;

Numeric power(Numeric base, const Numeric& exponent) { return base.pow(exponent); }

TEST_F(NumericPower, WholeExponentsAreExact) {
  EXPECT_EQ(power(2, 100), 1267650600228229401496703205376_n);
  EXPECT_EQ(power(-2, 3), -8);
  EXPECT_EQ(power(2, -2), 0.25_n);
  EXPECT_EQ(power(0, 0), 1);
  EXPECT_EQ(power(-1, 999999999), -1);
  EXPECT_EQ(text_of(power(10, 400)), "1" + std::string(400, '0'));

  Numeric three = 3;
  EXPECT_EQ(three.pow(three), 27);
}

TEST_F(NumericPower, OtherExponentsKeepFifteenDigits) {
  EXPECT_EQ(power(4, 0.5_n), 2);
  EXPECT_EQ(power(2, 0.5_n), 1.4142135623731_n);
  EXPECT_EQ(power(0.5_n, 1000000000), 0);
}

TEST_F(NumericPower, ReportsWhatHasNoResult) {
  EXPECT_THAT([] { power(-2, 0.5_n); }, fails_with(NumericError::NegativePow));
  EXPECT_THAT([] { power(-8, 1000000000); }, fails_with(NumericError::NegativePow));
  EXPECT_THAT([] { power(0, -1); }, fails_with(NumericError::DivideByZero));
  EXPECT_THAT([] { power(0, -0.5_n); }, fails_with(NumericError::DivideByZero));
  EXPECT_THAT([] { power(10, 400.5_n); }, fails_with(NumericError::Overflow));
}

TEST_F(NumericPower, OverflowsWhenTheDigitsCannotBeCounted) {
  for (const double base : {1e-27, 1e-9, 1e27}) {
    EXPECT_THAT([&] { power(base, 999999999); }, fails_with(NumericError::Overflow)) << base;
  }
  EXPECT_EQ(power(10, 999999999) * power(0.1_n, 999999999), 1);
}

TEST_F(NumericPower, TheInnermostLimitCountsIntegerDigits) {
  {
    const NumericLimits outer(30);
    {
      const NumericLimits inner(20);
      EXPECT_EQ(power(10, 19), 10000000000000000000_n);
      EXPECT_NO_THROW(power(0.5_n, 100));
      EXPECT_THAT([] { power(10, 20); }, fails_with(NumericError::Overflow));
      EXPECT_THAT([] { power(10, -30); }, fails_with(NumericError::Overflow));
      const NumericLimits none(0);
      EXPECT_NO_THROW(power(2, 100));
    }
    EXPECT_NO_THROW(power(10, 29));
    EXPECT_THAT([] { power(2, 100); }, fails_with(NumericError::Overflow));
  }
  EXPECT_NO_THROW(power(2, 100));
}

TEST_F(NumericPower, AForeignThreadNeitherSeesNorSetsALimit) {
  const NumericLimits limit(5);
  std::thread([] {
    const NumericLimits ignored(5);
    EXPECT_NO_THROW(power(2, 100));
  }).join();
}

}  // namespace
}  // namespace vorn
