#include <cmath>
#include <limits>
#include <tuple>

#include "numeric_fixtures.h"
#include "support/allocation_watch.h"

namespace vorn {
namespace {

using enum NumericRoundMode;
using testing::ElementsAre;

TEST(Numeric, IntegersOfEveryWidthAreExactAndNormalised) {
  EXPECT_EQ(text_of(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(text_of(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(text_of(std::numeric_limits<int16_t>::min()), "-32768");
  EXPECT_EQ(text_of(1'000'000'000'000'000'001LL), "1000000000000000001");

  const Numeric round = 5'000'000'000LL;
  EXPECT_THAT(round.limbs(), ElementsAre(5));
  EXPECT_EQ(round.fractionLimbCount(), -1);
}

TEST(Numeric, ZeroIsNeverNegative) {
  for (const Numeric& zero : {-0_n, 0_n * -5, -5_n + 5, (-0.4_n).round(0, Round15as20), -4_n % 2, Numeric(-0.0)}) {
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(text_of(zero), "0");
    EXPECT_FALSE(numeric_is_nonzero(zero));
  }
}

TEST(Numeric, OrdinaryAmountsStayOffTheHeap) {
  const test::AllocationWatch watch;
  const Numeric total = 19.99_n * 3 + 0.03_n;
  const Numeric share = (123456789012345678.123456789012_n - total).round(2, Round15as20) % 1000 + total / 7;
  EXPECT_EQ(watch.allocations(), 0U);
  EXPECT_EQ(total, 60);
  EXPECT_EQ(share, 626.691428571428571428571428571_n);
}

TEST(Numeric, CopiesAndMovesOwnTheirDigits) {
  const Numeric samples[] = {1.5_n, 1234567890123456789012345678901234567890.5_n, -1_n / 7 + 100000000000000000000_n};
  for (const Numeric& from : samples) {
    for (Numeric to : samples) {
      Numeric copy = to;
      copy = from;
      to = std::move(copy);
      copy = 7;
      to = *&to;
      EXPECT_EQ(to, from);
    }
  }
}

TEST(Numeric, AnOperandMayBeTheNumberItself) {
  const Numeric start = 1234567890123456789012345678901234567890.5_n;
  const auto onItself = [&](Numeric& (Numeric::*operation)(const Numeric&)) {
    Numeric number = start;
    return (number.*operation)(number);
  };
  EXPECT_EQ(onItself(&Numeric::operator+=), start * 2);
  EXPECT_EQ(onItself(&Numeric::operator-=), 0);
  EXPECT_EQ(onItself(&Numeric::operator*=), start * Numeric(start));
  EXPECT_EQ(onItself(&Numeric::operator/=), 1);
  EXPECT_EQ(onItself(&Numeric::operator%=), 0);
}

TEST(Numeric, KeepsItsValueWhenMemoryRunsOut) {
  const Numeric start = 1234567890123456789012345678901234567890.5_n;
  Numeric number = start;
  const test::AllocationWatch watch(0);
  EXPECT_ANY_THROW(number *= start);
  EXPECT_EQ(number, start);
}

TEST(Numeric, QuotientsHaveThreeMoreLimbsThanTheDividend) {
  EXPECT_EQ(2_n / 3, 0.666666666666666666666666667_n);
  EXPECT_EQ(1_n / 3 * 3, 0.999999999999999999999999999_n);
  EXPECT_EQ(1 / 1.5_n, 0.666666666666666666666666667_n);
  EXPECT_EQ(-10_n / 4, -2.5_n);
  EXPECT_EQ(1000000000_n / 3, 333333333.333333333333333333333333333_n);
  EXPECT_EQ(0.1_n / 3, 0.033333333333333333333333333333333333_n);
}

TEST(Numeric, DivisionCorrectsAnEstimateThatIsTwoTooLarge) {
  EXPECT_EQ(999999998999999997000000001_n / 1000000000999999999_n,
            999999997.999999999999999999000000000999999998000000003_n);
}

TEST(Numeric, RemainderIsExactAndHasTheSignOfTheDividend) {
  EXPECT_EQ(-7_n % 2, -1);
  EXPECT_EQ(7_n % -2, 1);
  EXPECT_EQ(7.5_n % 2, 1.5_n);
  EXPECT_EQ(2 % 0.000000000000000000000000003_n, 0.000000000000000000000000002_n);
}

TEST(Numeric, DivisionByZeroIsAnErrorAndChangesNothing) {
  Numeric number = 5;
  EXPECT_THAT([&] { number /= 0; }, fails_with(NumericError::DivideByZero));
  EXPECT_THAT([&] { number %= 0; }, fails_with(NumericError::DivideByZero));
  EXPECT_THAT([] { return 0_n / 0; }, fails_with(NumericError::DivideByZero));
  EXPECT_EQ(number, 5);
}

TEST(Numeric, OnlyAnExactHalfDependsOnTheRoundMode) {
  const std::tuple<Numeric, int, Numeric, Numeric> cases[] = {
      {2.5_n, 0, 2, 3},
      {-0.5_n, 0, 0, -1},
      {2.5000000001_n, 0, 3, 3},
      {2.345_n, 2, 2.34_n, 2.35_n},
      {1250, -2, 1200, 1300},
      {0.6_n, -1, 0, 0},
      {999999999.5_n, 0, 999999999, 1000000000},
      {1.5_n, std::numeric_limits<int>::max(), 1.5_n, 1.5_n},
      {1.5_n, std::numeric_limits<int>::min(), 0, 0},
  };
  for (const auto& [number, digits, towardZero, awayFromZero] : cases) {
    EXPECT_EQ(number.round(digits, Round15as10), towardZero);
    EXPECT_EQ(number.round(digits, NumericRoundMode{7}), towardZero);
    EXPECT_EQ(number.round(digits, Round15as20), awayFromZero);
  }
}

TEST(Numeric, CountsItsDigits) {
  const std::tuple<Numeric, unsigned, unsigned> cases[] = {
      {0, 1, 0}, {0.005_n, 3, 3}, {-123.45_n, 5, 2}, {1000000000, 10, 0}, {0.000000000001_n, 12, 12}};
  for (const auto& [number, expectedLength, expectedPrecision] : cases) {
    unsigned length = 0;
    unsigned precision = 0;
    number.lengthAndPrecision(length, precision);
    EXPECT_EQ(std::pair(length, precision), std::pair(expectedLength, expectedPrecision)) << text_of(number);
  }
}

TEST(Numeric, TakesFifteenDigitsFromADouble) {
  EXPECT_EQ(Numeric(0.1 + 0.2), 0.3_n);
  EXPECT_EQ(Numeric(-123456789012345.0), -123456789012345_n);
  EXPECT_EQ(Numeric(1234567890123456.0), 1234567890123460_n);
  EXPECT_EQ(Numeric(-1.25e-11), -0.0000000000125_n);
  EXPECT_EQ(text_of(1e300), "1" + std::string(300, '0'));
  EXPECT_EQ(text_of(5e-324), "0." + std::string(323, '0') + "494065645841247");
  EXPECT_THAT([] { return Numeric(std::nan("")); }, fails_with(NumericError::Overflow));
}

TEST(Numeric, GivesADoubleOverItsWholeRange) {
  for (const double value : {0.0, -0.1, 123456.789, 5e9, 1.5e308, 1.23456789012345e-300, -2.5e-307, 5e-324}) {
    EXPECT_DOUBLE_EQ(static_cast<double>(Numeric(value)), value);
  }
  EXPECT_TRUE(std::isinf(static_cast<double>(Numeric(1e300) * 1e300)));
  EXPECT_EQ(static_cast<double>(Numeric(1e-300) * 1e-300 * 1e-300), 0);
}

TEST(Numeric, IntegerViewsTruncateAndWrap) {
  EXPECT_EQ(static_cast<int>(4294967297_n), 1);
  EXPECT_EQ(static_cast<long long>(-2.9_n), -2);
  EXPECT_EQ(static_cast<uint16_t>(-1_n), 65535);
  EXPECT_EQ(static_cast<int64_t>(0.999_n), 0);
  EXPECT_EQ(static_cast<uint64_t>(Numeric(1e63)), 1ULL << 63);

  int64_t integer = 0;
  EXPECT_TRUE((-999999999999999999_n).toInteger(integer));
  EXPECT_FALSE((1000000000000000000_n).toInteger(integer));
  EXPECT_FALSE((1.5_n).toInteger(integer));
  EXPECT_EQ(integer, -999999999999999999);
}

template <class T>
void expect_exact_range(T (Numeric::*convert)() const) {
  constexpr T kMin = std::numeric_limits<T>::min();
  constexpr T kMax = std::numeric_limits<T>::max();
  EXPECT_EQ((Numeric(kMin).*convert)(), kMin);
  EXPECT_EQ((Numeric(kMax).*convert)(), kMax);
  for (const Numeric& outside : {Numeric(kMin) - 1, Numeric(kMax) + 1, 0.5_n, Numeric(1e72)}) {
    EXPECT_THAT([&] { return (outside.*convert)(); }, fails_with(NumericError::Overflow)) << text_of(outside);
  }
}

TEST(Numeric, CheckedConversionsAcceptExactlyTheirRange) {
  expect_exact_range(&Numeric::safeAsByte);
  expect_exact_range(&Numeric::safeAsUInt16);
  expect_exact_range(&Numeric::safeAsUInt32);
  expect_exact_range(&Numeric::safeAsUInt64);
  expect_exact_range(&Numeric::safeAsInt64);
  EXPECT_EQ((1000000000_n).safeAsUInt32(), 1000000000U);
  EXPECT_EQ((1446744073999999999_n).safeAsUInt64(), 1446744073999999999U);
  EXPECT_EQ((-1223372036999999999_n).safeAsInt64(), -1223372036999999999);
}

TEST(Numeric, ChecksumIsStable) {
  EXPECT_EQ((0_n).calculateChecksum(0), 1U);
  EXPECT_EQ((1_n).calculateChecksum(0), 0x76073096U);
  EXPECT_EQ((-200000000000_n).calculateChecksum(0x12345678), 0xA1D794F0U);
}

}  // namespace
}  // namespace vorn
