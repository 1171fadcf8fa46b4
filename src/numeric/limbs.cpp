#include "numeric/limbs.h"

#include <algorithm>

namespace vorn {
namespace {

/// Far more than the rounding errors of a digit estimate, so that the estimate is never too small.
constexpr double kEstimateMargin = 1e-5;

double two_limbs(Limb high, Limb low) noexcept { return static_cast<double>(int64_t{high} * kLimbBase + low); }

/// window -= factor * divisor over the divisor's limbs; returns what must be borrowed from the limb above them.
int64_t subtract_multiple(Limb* window, std::span<const Limb> divisor, Limb factor) noexcept {
  constexpr int64_t kBase = kLimbBase;
  int64_t borrow = 0;
  for (const Limb limb : divisor) {
    // Splitting the product before the borrow joins it keeps the division off the chain from limb to limb.
    const uint64_t product = uint64_t{factor} * limb;
    const int64_t difference = int64_t{*window} - static_cast<int64_t>(product % kLimbBase) - borrow;
    const int64_t wraps = int64_t{difference < 0} + int64_t{difference < -kBase};
    *window++ = static_cast<Limb>(difference + wraps * kBase);
    borrow = static_cast<int64_t>(product / kLimbBase) + wraps;
  }
  return borrow;
}

void divide_by_limb(std::span<Limb> number, Limb divisor) noexcept {
  for (size_t top = number.size() - 1; top > 0; --top) {
    const uint64_t window = uint64_t{number[top]} * kLimbBase + number[top - 1];
    number[top] = static_cast<Limb>(window / divisor);
    number[top - 1] = static_cast<Limb>(window % divisor);
  }
}

}  // namespace

void divide_limbs(std::span<Limb> number, std::span<const Limb> divisor) noexcept {
  const size_t size = divisor.size();
  if (size == 1) {
    divide_by_limb(number, divisor[0]);
    return;
  }
  const double reciprocal = 1 / two_limbs(divisor[size - 1], divisor[size - 2]);
  for (size_t top = number.size() - 1; top >= size; --top) {
    const double leading = two_limbs(number[top], number[top - 1]) * kLimbBase + number[top - 2];
    auto digit = std::min(static_cast<Limb>(leading * reciprocal + kEstimateMargin), kLimbBase - 1);

    // The estimate ignores the divisor's lower limbs, which can make it as much as two too large.
    Limb* const window = &number[top - size];
    int64_t rest = number[top] - subtract_multiple(window, divisor, digit);
    for (; rest < 0; --digit) rest += add_limbs(window, divisor);
    number[top] = digit;
  }
}

bool is_half_or_more(std::span<const Limb> part, std::span<const Limb> whole) noexcept {
  // 2 * part - whole, from the top: once it is 1 or more, or -2 or less, the lower limbs cannot change its sign.
  int64_t excess = 0;
  for (size_t i = whole.size(); i-- > 0 && (excess == 0 || excess == -1);) {
    excess = excess * kLimbBase + 2 * int64_t{part[i]} - whole[i];
  }
  return excess >= 0;
}

}  // namespace vorn
