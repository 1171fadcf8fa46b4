#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numeric/limbs.h"
#include "numeric_fixtures.h"

namespace vorn {
namespace {

/// A number of `limbs` limbs, the top one not zero, with runs of zero limbs and of nines among random ones so that
/// the long products meet empty halves and carries that run far. Its point falls anywhere, and it may be negative.
Numeric random_factor(std::mt19937& random, size_t limbs) {
  std::string digits;
  Limb run = 0;
  for (size_t i = 0; i < limbs; ++i) {
    if (random() % 8 == 0) run = random() % 3 == 0 ? 0 : kLimbBase - 1;
    const Limb limb = random() % 4 == 0 ? static_cast<Limb>(random() % kLimbBase) : run;
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%09u", i == 0 && limb == 0 ? 1 : limb);
    digits += text.data();
  }
  digits.insert(digits.size() - random() % (digits.size() + 1), ".");
  if (random() % 2 == 0) digits.insert(0, "-");
  return Numeric::parse(digits);
}

/// The schoolbook product of the limbs, normalised as a number's limbs are.
struct Expected {
  std::vector<Limb> limbs;
  int32_t fractionLimbs;
  int sign;
};

Expected schoolbook_product(const Numeric& a, const Numeric& b) {
  std::vector<Limb> limbs(a.limbs().size() + b.limbs().size());
  multiply_schoolbook(a.limbs(), b.limbs(), limbs);
  int32_t fractionLimbs = a.fractionLimbCount() + b.fractionLimbCount();
  for (; limbs.front() == 0; --fractionLimbs) limbs.erase(limbs.begin());
  while (limbs.back() == 0) limbs.pop_back();
  return {limbs, fractionLimbs, a.sign() * b.sign()};
}

void expect_schoolbook_product(const Numeric& a, const Numeric& b) {
  const Expected expected = schoolbook_product(a, b);
  for (const Numeric& product : {a * b, b * a}) {
    ASSERT_EQ(std::vector<Limb>(product.limbs().begin(), product.limbs().end()), expected.limbs);
    ASSERT_EQ(product.fractionLimbCount(), expected.fractionLimbs);
    ASSERT_EQ(product.sign(), expected.sign);
  }
}

TEST(NumericProduct, LongFactorsGiveTheSchoolbookDigits) {
  // Around each length at which the product changes method, balanced and not.
  constexpr size_t kSizes[] = {1, 3, 7, 8, 9, 39, 40, 41, 79, 80, 81, 82, 163, 321};
  std::mt19937 random(7);
  for (const size_t first : kSizes) {
    for (const size_t second : kSizes) {
      for (int trial = 0; trial < 3; ++trial) {
        SCOPED_TRACE(testing::Message() << first << " by " << second << " limbs, trial " << trial);
        expect_schoolbook_product(random_factor(random, first), random_factor(random, second));
      }
    }
  }
}

TEST(NumericProduct, VeryLongFactorsGiveTheSchoolbookDigits) {
  std::mt19937 random(8);
  for (const auto& [first, second] : {std::pair{2300u, 2300u}, {2300u, 1151u}, {2300u, 45u}, {1777u, 900u}}) {
    SCOPED_TRACE(testing::Message() << first << " by " << second << " limbs");
    expect_schoolbook_product(random_factor(random, first), random_factor(random, second));
  }
}

TEST(NumericProduct, CarriesRunThroughEveryLimb) {
  // (10^9n - 1)^2 = 10^18n - 2 * 10^9n + 1: nines everywhere in the factors, zeros almost everywhere in the product.
  for (const size_t limbs : {40u, 97u, 640u}) {
    const Numeric nines = Numeric::parse(std::string(9 * limbs, '9'));
    const std::string digits = std::string(9 * limbs - 1, '9') + "8" + std::string(9 * limbs - 1, '0') + "1";
    EXPECT_EQ(text_of(nines * nines), digits) << limbs;
    EXPECT_EQ(text_of(nines * -nines), "-" + digits) << limbs;
  }
}

}  // namespace
}  // namespace vorn
