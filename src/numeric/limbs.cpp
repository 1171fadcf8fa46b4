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

/// From this many limbs in the shorter factor on, a product is taken by halves.
constexpr size_t kHalvingLimbs = 40;
/// Below this many, carrying at every step costs less than gathering the columns first.
constexpr size_t kColumnLimbs = 8;
/// Eighteen products of two limbs, with what a column carried in, still fit 64 bits.
constexpr size_t kRowsPerCarry = 18;

/// The schoolbook product with its carries taken once for every few rows; `a` is the longer factor.
void multiply_columns(std::span<const Limb> a, std::span<const Limb> b, std::span<Limb> product) {
  Scratch<uint64_t> columns(product.size());
  std::ranges::fill(columns.span(), 0);
  for (size_t first = 0; first < b.size(); first += kRowsPerCarry) {
    const size_t last = std::min(first + kRowsPerCarry, b.size());
    for (size_t row = first; row < last; ++row) {
      const uint64_t factor = b[row];
      uint64_t* const out = columns.data() + row;
      for (size_t i = 0; i < a.size(); ++i) out[i] += factor * a[i];
    }
    // The carry out of the top column waits in the next one, which the next rows reach before they carry.
    uint64_t carry = 0;
    const size_t end = std::min(last + a.size(), product.size());
    for (size_t column = first; column < end; ++column) {
      const uint64_t sum = columns[column] + carry;
      columns[column] = sum % kLimbBase;
      carry = sum / kLimbBase;
    }
    if (end < product.size()) columns[end] += carry;
  }
  std::ranges::copy(columns.span(), product.begin());
}

/// sum = a + b, where `a` is at least as long as `b` and `sum` one limb longer than `a`.
void add_into(std::span<const Limb> a, std::span<const Limb> b, std::span<Limb> sum) noexcept {
  std::ranges::copy(a, sum.begin());
  sum.back() = 0;
  add_to_limbs(sum.subspan(b.size()), add_limbs(sum.data(), b));
}

/// number -= amount, where `amount` is no longer than `number` and not greater.
void subtract_limbs(std::span<Limb> number, std::span<const Limb> amount) noexcept {
  Limb borrow = 0;
  size_t i = 0;
  for (; i < amount.size(); ++i) {
    const Limb taken = amount[i] + borrow;
    borrow = number[i] < taken ? 1 : 0;
    number[i] = number[i] + borrow * kLimbBase - taken;
  }
  for (; borrow != 0; ++i) {
    borrow = number[i] == 0 ? 1 : 0;
    number[i] = borrow != 0 ? kLimbBase - 1 : number[i] - 1;
  }
}

/// How much working storage multiply_by_halves needs for factors of at most `size` limbs.
size_t halving_work(size_t size) noexcept {
  size_t total = 0;
  for (; size >= kHalvingLimbs; size = (size + 1) / 2 + 1) total += 4 * ((size + 1) / 2 + 1);
  return total;
}

/// With a = a1 * B^h + a0 and b likewise, a * b = z2 * B^2h + (z1 - z2 - z0) * B^h + z0, where z2 = a1 * b1,
/// z0 = a0 * b0 and z1 = (a1 + a0) * (b1 + b0): three products of half the length in place of four.
void multiply_by_halves(std::span<const Limb> a, std::span<const Limb> b, std::span<Limb> product,
                        std::span<Limb> work) {
  if (a.size() < b.size()) std::swap(a, b);
  if (b.size() < kHalvingLimbs) {
    multiply_columns(a, b, product);
    return;
  }
  const size_t half = (a.size() + 1) / 2;
  const std::span<const Limb> a0 = a.first(half);
  const std::span<const Limb> a1 = a.subspan(half);
  if (b.size() <= half) {
    // Too short to halve, b multiplies each half of a.
    const std::span<Limb> upper = work.first(a1.size() + b.size());
    multiply_by_halves(a0, b, product.first(half + b.size()), work);
    multiply_by_halves(a1, b, upper, work.subspan(upper.size()));
    std::ranges::fill(product.subspan(half + b.size()), 0);
    add_limbs(product.data() + half, upper);
    return;
  }

  const std::span<const Limb> b0 = b.first(half);
  const std::span<const Limb> b1 = b.subspan(half);
  multiply_by_halves(a0, b0, product.first(2 * half), work);
  multiply_by_halves(a1, b1, product.subspan(2 * half), work);

  const std::span<Limb> sumA = work.first(half + 1);
  const std::span<Limb> sumB = work.subspan(half + 1, half + 1);
  const std::span<Limb> middle = work.subspan(2 * half + 2, 2 * half + 2);
  add_into(a0, a1, sumA);
  add_into(b0, b1, sumB);
  multiply_by_halves(sumA, sumB, middle, work.subspan(4 * half + 4));
  subtract_limbs(middle, product.first(2 * half));
  subtract_limbs(middle, product.subspan(2 * half));

  // The middle term's top limbs beyond the product are zeros.
  const std::span<Limb> above = product.subspan(half);
  const std::span<const Limb> term = std::span<const Limb>(middle).first(std::min(middle.size(), above.size()));
  add_to_limbs(above.subspan(term.size()), add_limbs(above.data(), term));
}

}  // namespace

void multiply_limbs(std::span<const Limb> a, std::span<const Limb> b, std::span<Limb> product) {
  if (a.size() < b.size()) std::swap(a, b);
  if (b.size() < kColumnLimbs) {
    multiply_schoolbook(a, b, product);
  } else if (b.size() < kHalvingLimbs) {
    multiply_columns(a, b, product);
  } else {
    Scratch<Limb> work(halving_work(a.size()));
    multiply_by_halves(a, b, product, work.span());
  }
}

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
