#pragma once

#include <array>
#include <cstddef>
#include <span>

#include <halvo/vector.h>
#include <vorn/numeric/numeric.h>

namespace vorn {

using Limb = Numeric::Limb;
inline constexpr Limb kLimbBase = Numeric::kLimbBase;
inline constexpr int kLimbDigits = Numeric::kLimbDigits;

inline constexpr std::array<Limb, kLimbDigits + 1> kPowersOfTen = {
    1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000};

/// 1 for zero.
constexpr int count_digits(Limb limb) noexcept {
  int digits = 1;
  while (limb >= kPowersOfTen[static_cast<size_t>(digits)]) ++digits;
  return digits;
}

/// `limb` must not be zero.
constexpr int count_trailing_zeros(Limb limb) noexcept {
  int zeros = 0;
  for (; limb % 10 == 0; limb /= 10) ++zeros;
  return zeros;
}

/// Uninitialised working storage: on the stack up to a kilobyte, on the heap beyond.
template <class T>
class Scratch {
 public:
  explicit Scratch(size_t size) {
    if (size > stack_.size()) heap_.resize(size);
    items_ = {size > stack_.size() ? heap_.data() : stack_.data(), size};
  }

  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::span<T> span() noexcept { return items_; }
  T* data() noexcept { return items_.data(); }
  T& operator[](size_t index) noexcept { return items_[index]; }

 private:
  static constexpr size_t kStackBytes = 1024;

  std::array<T, kStackBytes / sizeof(T)> stack_;
  halvo::Vector<T> heap_;
  std::span<T> items_;
};

// The functions below work on unsigned integers written as limbs, least significant first.

/// The schoolbook product, the quickest for short factors. `product` has the limbs of both factors together; `a` is
/// not empty.
inline void multiply_schoolbook(std::span<const Limb> a, std::span<const Limb> b, std::span<Limb> product) noexcept {
  for (size_t i = 0; i < a.size(); ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < b.size(); ++j) {
      const uint64_t sum = uint64_t{a[i]} * b[j] + (i == 0 ? 0 : product[i + j]) + carry;
      product[i + j] = static_cast<Limb>(sum % kLimbBase);
      carry = sum / kLimbBase;
    }
    product[i + b.size()] = static_cast<Limb>(carry);
  }
}

/// The same product as multiply_schoolbook, by halves once both factors are long.
void multiply_limbs(std::span<const Limb> a, std::span<const Limb> b, std::span<Limb> product);

/// Adds `amount`, less than the base, to a number whose top limb has room for the carry.
inline void add_to_limbs(std::span<Limb> number, Limb amount) noexcept {
  for (Limb& limb : number) {
    limb += amount;
    if (limb < kLimbBase) return;
    limb -= kLimbBase;
    amount = 1;
  }
}

/// window += addend over the addend's limbs; returns the carry.
inline Limb add_limbs(Limb* window, std::span<const Limb> addend) noexcept {
  Limb carry = 0;
  for (const Limb limb : addend) {
    const Limb sum = *window + limb + carry;
    carry = sum >= kLimbBase ? 1 : 0;
    *window++ = sum - carry * kLimbBase;
  }
  return carry;
}

/// Divides in place: afterwards the lowest divisor.size() limbs of `number` are the remainder and the others the
/// quotient. `number` is longer than `divisor` and its top limb is zero; that of `divisor` is not.
void divide_limbs(std::span<Limb> number, std::span<const Limb> divisor) noexcept;

/// Whether 2 * part >= whole, for numbers of the same size.
bool is_half_or_more(std::span<const Limb> part, std::span<const Limb> whole) noexcept;

}  // namespace vorn
