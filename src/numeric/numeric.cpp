#include <algorithm>
#include <limits>

#include <halvo/memory.h>
#include <vorn/base/io/failures.h>
#include <vorn/numeric/numeric.h>

#include "numeric/limbs.h"

namespace vorn {
namespace {

/// The most limbs, stored or implied, whose digits an unsigned 32-bit count can hold. Sums of a few limb counts
/// therefore fit a signed 32-bit integer.
constexpr int64_t kMaxLimbSpan = std::numeric_limits<uint32_t>::max() / kLimbDigits;

/// How many limbs a quotient has beyond those of its dividend.
constexpr size_t kExtraQuotientLimbs = 3;

void check_divisor(const Numeric& divisor) {
  if (divisor.isZero()) throw_numeric_exception(NumericError::DivideByZero);
}

/// Fills `target` with `limbs` moved up by `shift` places, and zeros around them.
void place_limbs(std::span<Limb> target, std::span<const Limb> limbs, size_t shift) noexcept {
  std::ranges::fill(target, 0);
  std::ranges::copy(limbs, target.subspan(shift).begin());
}

/// The product of two factors of one or two limbs, as prices and quantities are, without the cost of loops.
std::array<Limb, 4> multiply_short(std::span<const Limb> a, std::span<const Limb> b) noexcept {
  const auto high = [](std::span<const Limb> factor) { return uint64_t{factor.back()} * (factor.size() - 1); };
  const uint64_t low = uint64_t{a[0]} * b[0];
  const uint64_t middle = high(a) * b[0] + high(b) * a[0] + low / kLimbBase;
  const uint64_t top = high(a) * high(b) + middle / kLimbBase;
  return {static_cast<Limb>(low % kLimbBase), static_cast<Limb>(middle % kLimbBase), static_cast<Limb>(top % kLimbBase),
          static_cast<Limb>(top / kLimbBase)};
}

}  // namespace

void Numeric::releaseHeap() noexcept {
  halvo::Allocator<Limb>().deallocate(limbs_, capacity_);
  limbs_ = inline_.data();
  capacity_ = kInlineLimbs;
}

[[gnu::noinline]] void Numeric::storeOnHeap(std::span<const Limb> source) {
  if (source.size() != capacity_) {
    Limb* const storage = halvo::Allocator<Limb>().allocate(source.size());
    releaseStorage();
    limbs_ = storage;
    capacity_ = static_cast<uint32_t>(source.size());
  }
  std::ranges::copy(source, limbs_);
}

void Numeric::assign(std::span<const Limb> source, int64_t fractionCount, int sign) {
  while (!source.empty() && source.back() == 0) source = source.first(source.size() - 1);
  if (source.empty()) {
    *this = Numeric();
    return;
  }
  for (; source.front() == 0; --fractionCount) source = source.subspan(1);

  const int64_t count = std::ssize(source);
  if (count > kMaxLimbSpan || fractionCount > kMaxLimbSpan || count - fractionCount > kMaxLimbSpan) {
    throw_numeric_exception(NumericError::Overflow);
  }

  if (source.size() > kInlineLimbs) {
    storeOnHeap(source);
  } else {
    releaseStorage();
    // Repeating the top limb into the unused places spares a branch on the count, which is hard to predict.
#pragma GCC unroll 4
    for (size_t i = 0; i < kInlineLimbs; ++i) inline_[i] = source[std::min(i, source.size() - 1)];
  }
  count_ = static_cast<int32_t>(count);
  fractionCount_ = static_cast<int32_t>(fractionCount);
  sign_ = static_cast<int8_t>(sign);
}

bool Numeric::addInPlace(const Numeric& other) noexcept {
  const int32_t offset = fractionCount_ - other.fractionCount_;
  if (offset < 0 || offset + other.count_ > count_) return false;
  const bool topMayCarry = limbs().back() + other.getDigit(integerLimbCount() - 1) >= kLimbBase - 1;
  const bool bottomVanishes = limbs().front() + other.getDigit(-fractionCount_) == kLimbBase;
  if (topMayCarry || bottomVanishes) return false;

  const std::span<Limb> upper = std::span(limbs_, limbs().size()).subspan(static_cast<size_t>(offset));
  const Limb carry = add_limbs(upper.data(), other.limbs());
  add_to_limbs(upper.subspan(other.limbs().size()), carry);
  return true;
}

[[gnu::flatten]] void Numeric::add(const Numeric& other, int otherSign) {
  if (other.isZero()) return;
  // A running total seldom changes its layout.
  if (sign_ == otherSign && addInPlace(other)) return;
  if (isZero()) {
    *this = other;
    sign_ = static_cast<int8_t>(otherSign);
    return;
  }

  // With unlike signs the smaller magnitude is taken from the larger, whose sign the result has.
  const int32_t direction = sign_ == otherSign ? 1 : -1;
  const bool swapped = direction < 0 && compareMod(other) < 0;
  const Numeric& first = swapped ? other : *this;
  const Numeric& second = swapped ? *this : other;

  const int32_t fractionCount = std::max(fractionCount_, other.fractionCount_);
  const int32_t integerCount = std::max(integerLimbCount(), other.integerLimbCount());
  Scratch<Limb> result(static_cast<size_t>(integerCount + fractionCount) + 1);
  constexpr auto kBase = static_cast<int32_t>(kLimbBase);
  Limb* out = result.data();
  int32_t carry = 0;
  for (int32_t position = -fractionCount; position < integerCount; ++position) {
    const int32_t sum = static_cast<int32_t>(first.getDigit(position)) +
                        direction * static_cast<int32_t>(second.getDigit(position)) + carry;
    carry = int32_t{sum >= kBase} - int32_t{sum < 0};
    *out++ = static_cast<Limb>(sum - carry * kBase);
  }
  *out = static_cast<Limb>(carry);
  assign(result.span(), fractionCount, swapped ? otherSign : sign_);
}

Numeric& Numeric::operator+=(const Numeric& other) {
  add(other, other.sign_);
  return *this;
}

Numeric& Numeric::operator-=(const Numeric& other) {
  add(other, -other.sign_);
  return *this;
}

[[gnu::flatten]] void Numeric::assignProduct(const Numeric& a, const Numeric& b) {
  if (a.isZero() || b.isZero()) {
    *this = Numeric();
    return;
  }
  const int32_t fractionCount = a.fractionCount_ + b.fractionCount_;
  const int sign = a.sign_ * b.sign_;
  if (a.count_ <= 2 && b.count_ <= 2) {
    assign(multiply_short(a.limbs(), b.limbs()), fractionCount, sign);
    return;
  }
  Scratch<Limb> product(a.limbs().size() + b.limbs().size());
  multiply_limbs(a.limbs(), b.limbs(), product.span());
  assign(product.span(), fractionCount, sign);
}

Numeric& Numeric::operator*=(const Numeric& other) {
  assignProduct(*this, other);
  return *this;
}

Numeric& Numeric::operator/=(const Numeric& divisor) {
  check_divisor(divisor);
  if (isZero()) return *this;

  // The zero limbs that an integer does not store count as limbs of the dividend.
  const auto impliedZeros = static_cast<size_t>(std::max(-fractionCount_, 0));
  const size_t divisorSize = divisor.limbs().size();
  const size_t shift = impliedZeros + divisorSize + kExtraQuotientLimbs - 1;
  // One zero on top is for the division, the other for the carry of the rounding.
  Scratch<Limb> work(shift + limbs().size() + 2);
  place_limbs(work.span(), limbs(), shift);
  divide_limbs(work.span().first(work.span().size() - 1), divisor.limbs());

  const std::span<Limb> quotient = work.span().subspan(divisorSize);
  if (is_half_or_more(work.span().first(divisorSize), divisor.limbs())) add_to_limbs(quotient, 1);
  assign(quotient, fractionCount_ - divisor.fractionCount_ + static_cast<int64_t>(shift), sign_ * divisor.sign_);
  return *this;
}

Numeric& Numeric::operator%=(const Numeric& divisor) {
  check_divisor(divisor);
  if (compareMod(divisor) < 0) return *this;

  // Scaled to the same number of fraction limbs both are integers, and so is the remainder.
  const int32_t fractionCount = std::max(fractionCount_, divisor.fractionCount_);
  const auto shift = static_cast<size_t>(fractionCount - fractionCount_);
  Scratch<Limb> work(shift + limbs().size() + 1);
  place_limbs(work.span(), limbs(), shift);

  // The dividend's limbs below the divisor's lowest pass into the remainder untouched.
  const auto untouched = static_cast<size_t>(fractionCount - divisor.fractionCount_);
  divide_limbs(work.span().subspan(untouched), divisor.limbs());
  assign(work.span().first(untouched + divisor.limbs().size()), fractionCount, sign_);
  return *this;
}

Numeric Numeric::operator-() const {
  Numeric result(*this);
  if (!isZero()) result.sign_ = static_cast<int8_t>(-sign_);
  return result;
}

Numeric Numeric::abs() const {
  Numeric result(*this);
  result.sign_ = 1;
  return result;
}

int Numeric::compareMod(const Numeric& other) const noexcept {
  if (isZero() || other.isZero()) return int{!isZero()} - int{!other.isZero()};
  if (integerLimbCount() != other.integerLimbCount()) return integerLimbCount() < other.integerLimbCount() ? -1 : 1;

  int32_t mine = count_;
  int32_t theirs = other.count_;
  for (; mine > 0 && theirs > 0; --mine, --theirs) {
    if (limbs_[mine - 1] != other.limbs_[theirs - 1]) return limbs_[mine - 1] < other.limbs_[theirs - 1] ? -1 : 1;
  }
  return int{mine > 0} - int{theirs > 0};
}

int Numeric::compare(const Numeric& other) const noexcept {
  return sign_ != other.sign_ ? sign_ : sign_ * compareMod(other);
}

void Numeric::lengthAndPrecision(unsigned& length, unsigned& precision) const noexcept {
  constexpr unsigned kDigits = kLimbDigits;
  precision = 0;
  if (!isInteger()) {
    precision = kDigits * static_cast<unsigned>(fractionCount_) - static_cast<unsigned>(count_trailing_zeros(*limbs_));
  }
  length = isZero() ? 1 : precision;
  if (integerLimbCount() > 0) {
    length += kDigits * static_cast<unsigned>(integerLimbCount() - 1);
    length += static_cast<unsigned>(count_digits(limbs().back()));
  }
}

}  // namespace vorn
