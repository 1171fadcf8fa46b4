/*
 * Converts a Numeric to and from doubles and integers, and reduces it to a checksum. Doubles come
 * in through their first 15 significant digits, so 0.1 becomes exactly one tenth. wrappedInteger()
 * gives the integer part modulo 2^64, while the safeAs methods throw for a number that the target
 * type can't hold exactly.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <vorn/base/io/failures.h>
#include <vorn/numeric/numeric.h>

#include "numeric/limbs.h"

namespace vorn {
namespace {

constexpr int kDoubleDigits = std::numeric_limits<double>::digits10;
constexpr double kLargestExactDouble = 999'999'999'999'999.0;
/// The highest power of the limb base that a double holds.
constexpr int kMaxDoubleLimbs = std::numeric_limits<double>::max_exponent10 / kLimbDigits;
// Three limbs carry at least 1 + 9 + 9 = 19 digits, more than the 17 that tell doubles apart.
constexpr size_t kLimbsOfDouble = 3;

/// The eighth power of the limb base is a multiple of 2^64, so limbs from there up vanish when an integer wraps.
constexpr int32_t kLimbsOfWrappedInteger = 8;

/// significand * 10^exponent.
struct Scientific {
  uint64_t significand = 0;
  int exponent = 0;
};

// For 0.1 the text is 1.00000000000000e-01, which gives the significand 100000000000000 and the
// exponent -1 - 14 = -15.
Scientific round_to_significant_digits(double magnitude) {
  std::array<char, 32> text{};  // d.dddddddddddddde-ddd
  const char* const end =
      std::to_chars(text.begin(), text.end(), magnitude, std::chars_format::scientific, kDoubleDigits - 1).ptr;
  Scientific result;
  const char* next = text.data();
  for (; *next != 'e'; ++next) {
    if (*next != '.') result.significand = result.significand * 10 + static_cast<unsigned>(*next - '0');
  }
  // from_chars accepts a minus but no plus, so a plus is skipped together with the e.
  std::from_chars(next + (next[1] == '+' ? 2 : 1), end, result.exponent);
  result.exponent -= kDoubleDigits - 1;
  return result;
}

// A number with a fraction or outside the range of T equals no T, so comparing back catches both.
template <class T>
T exactly_as(const Numeric& number) {
  const auto wrapped = static_cast<T>(number);
  if (number != wrapped) throw_numeric_exception(NumericError::Overflow);
  return wrapped;
}

constexpr auto kCrc32Table = [] {
  constexpr uint32_t kReflectedPolynomial = 0xEDB88320;
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < table.size(); ++byte) {
    uint32_t entry = byte;
    for (int bit = 0; bit < 8; ++bit) entry = (entry >> 1) ^ ((entry & 1) != 0 ? kReflectedPolynomial : 0);
    table[byte] = entry;
  }
  return table;
}();

/// Feeds in the bytes of `value`, lowest first, each one sign-extended.
template <class T>
uint32_t update_checksum(uint32_t checksum, T value) noexcept {
  for (size_t i = 0; i < sizeof value; ++i) {
    const auto byte = static_cast<int8_t>(value >> (8 * i));
    // A byte from 0x80 up turns the upper 24 bits of the shifted sum into ones, so the sign
    // extension is part of the result.
    checksum = kCrc32Table[checksum >> 24] ^ ((checksum << 8) | static_cast<uint32_t>(byte));
  }
  return checksum;
}

}  // namespace

Numeric::Numeric(double value) {
  if (!std::isfinite(value)) throw_numeric_exception(NumericError::Overflow);
  if (std::fabs(value) <= kLargestExactDouble && std::trunc(value) == value) {
    *this = static_cast<int64_t>(value);
    return;
  }
  const auto [significand, exponent] = round_to_significant_digits(std::fabs(value));
  // The point moves by whole limbs, so up to eight powers of ten are multiplied in first. The
  // second remainder lifts a negative one: -15 gives -6, then 3, and (-15 - 3) / 9 = -2 leaves two
  // more fraction limbs.
  const int oddDigits = (exponent % kLimbDigits + kLimbDigits) % kLimbDigits;
  const Numeric scaled = Numeric(significand) * kPowersOfTen[static_cast<size_t>(oddDigits)];
  assign(scaled.limbs(), scaled.fractionCount_ - (exponent - oddDigits) / kLimbDigits, value < 0 ? -1 : 1);
}

Numeric::operator double() const noexcept {
  const auto leading = limbs().last(std::min(limbs().size(), kLimbsOfDouble));
  double result = 0;
  for (auto limb = leading.rbegin(); limb != leading.rend(); ++limb) result = result * kLimbBase + *limb;

  int scale = integerLimbCount() - static_cast<int>(leading.size());
  if (scale < -kMaxDoubleLimbs) {
    // The whole divisor would be infinite although the quotient may still be representable.
    result /= std::pow(double{kLimbBase}, kMaxDoubleLimbs);
    // With kMaxDoubleLimbs at 308 / 9 = 34, a scale of -36 has lost 10^306 and leaves 10^18 for
    // the last division.
    scale += kMaxDoubleLimbs;
  }
  if (scale > 0) result *= std::pow(double{kLimbBase}, scale);
  if (scale < 0) result /= std::pow(double{kLimbBase}, -scale);
  return sign_ * result;
}

uint64_t Numeric::wrappedInteger() const noexcept {
  uint64_t magnitude = 0;
  for (int32_t position = std::min(integerLimbCount(), kLimbsOfWrappedInteger); position-- > 0;) {
    magnitude = magnitude * kLimbBase + getDigit(position);
  }
  // Minus one gives 2^64 - 1, which is -1 again when read as a signed 64-bit integer.
  return sign_ < 0 ? 0 - magnitude : magnitude;
}

uint8_t Numeric::safeAsByte() const { return exactly_as<uint8_t>(*this); }

uint16_t Numeric::safeAsUInt16() const { return exactly_as<uint16_t>(*this); }

uint32_t Numeric::safeAsUInt32() const { return exactly_as<uint32_t>(*this); }

uint64_t Numeric::safeAsUInt64() const { return exactly_as<uint64_t>(*this); }

int64_t Numeric::safeAsInt64() const { return exactly_as<int64_t>(*this); }

uint32_t Numeric::calculateChecksum(uint32_t seed) const noexcept {
  uint32_t checksum = update_checksum(update_checksum(seed, fractionCount_), sign_);
  for (const Limb limb : limbs()) checksum = update_checksum(checksum, limb);
  return checksum;
}

}  // namespace vorn
