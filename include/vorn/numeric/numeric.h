#pragma once

#include <array>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/numeric/round_mode.h>

namespace vorn {

struct IListInStream;
struct IListOutStream;
struct IReader;
struct IWriter;

/// An integer type of up to 64 bits, other than bool.
template <class T>
concept NumericInteger = std::integral<T> && !std::same_as<T, bool> && sizeof(T) <= sizeof(uint64_t);

/// An exact decimal number of any length.
///
///     Numeric total = Numeric::parse("19.99") * 3 + Numeric::parse("0.03");  // 60
///
/// The value is sign * sum(limb[i] * 10^(9 * (i - fractionLimbCount()))). The lowest and the highest limb are never
/// zero and there is no negative zero, so equal numbers have equal representations. Up to four limbs are kept without
/// touching the heap.
///
/// Errors are NumericException (<vorn/errors/numeric_exception.h>) and leave the number as it was. Besides those named
/// below, any result whose digits a 32-bit count could not hold is an overflow.
class VORN_API Numeric {
 public:
  using Limb = uint32_t;
  static constexpr Limb kLimbBase = 1'000'000'000;
  static constexpr int kLimbDigits = 9;

  Numeric() noexcept = default;

  template <NumericInteger T>
  Numeric(T value) noexcept {
    // Widened with its sign first, so that negating a negative value below gives its magnitude.
    using Wide = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
    auto magnitude = static_cast<uint64_t>(static_cast<Wide>(value));
    if constexpr (std::is_signed_v<T>) {
      if (value < 0) {
        sign_ = -1;
        magnitude = 0 - magnitude;
      }
    }
    for (; magnitude != 0; magnitude /= kLimbBase) {
      const auto limb = static_cast<Limb>(magnitude % kLimbBase);
      if (limb == 0 && count_ == 0) {
        --fractionCount_;
      } else {
        inline_[static_cast<size_t>(count_++)] = limb;
      }
    }
  }

  /// Keeps 15 significant digits, so 0.1 is exactly 0.1. An infinity or a NaN is an overflow.
  Numeric(double value);

  Numeric(const Numeric& other) { *this = other; }
  /// Leaves `other` zero.
  Numeric(Numeric&& other) noexcept { take(other); }
  ~Numeric() { releaseStorage(); }

  Numeric& operator=(const Numeric& other) {
    if (this == &other) return *this;
    if (onHeap() || other.onHeap()) {
      assign(other.limbs(), other.fractionCount_, other.sign_);
    } else {
      copyInlinePart(other);
    }
    return *this;
  }

  Numeric& operator=(Numeric&& other) noexcept {
    if (this != &other) {
      releaseStorage();
      take(other);
    }
    return *this;
  }

  /// Sums, differences and products are exact. The operand may be this number itself.
  Numeric& operator+=(const Numeric& other);
  Numeric& operator-=(const Numeric& other);
  Numeric& operator*=(const Numeric& other);

  /// The quotient has three limbs more than the dividend, the last one rounded half away from zero: 2 / 3 has 27
  /// digits after the point. A zero divisor is an error.
  Numeric& operator/=(const Numeric& divisor);

  /// The exact remainder of the division truncated toward zero; it has the sign of the dividend.
  Numeric& operator%=(const Numeric& divisor);

  /// Raises this number to a power: exactly for whole exponents of up to nine digits (a negative one ends with a
  /// division), through double otherwise, and then the base must not be negative. Obeys the thread's NumericLimits.
  Numeric& pow(const Numeric& exponent);

  [[nodiscard]] Numeric operator-() const;
  [[nodiscard]] Numeric abs() const;
  [[nodiscard]] Numeric floor() const;

  /// Rounds to `digits` places after the point; a negative count rounds to tens, hundreds and so on.
  [[nodiscard]] Numeric round(int digits, NumericRoundMode mode) const;
  /// Rounds in the mode of the current process, which must exist.
  [[nodiscard]] Numeric round(int digits) const;

  /// -1, 0 or 1.
  int sign() const noexcept { return isZero() ? 0 : sign_; }
  bool isZero() const noexcept { return count_ == 0; }
  bool isInteger() const noexcept { return fractionCount_ <= 0; }

  /// -1, 0 or 1.
  int compare(const Numeric& other) const noexcept;

  /// Counts all digits and those after the point: 123.45 has 5 and 2, 0.005 has 3 and 3, zero has 1 and 0.
  void lengthAndPrecision(unsigned& length, unsigned& precision) const noexcept;

  /// The stored limbs, least significant first; none for zero.
  std::span<const Limb> limbs() const noexcept { return {limbs_, static_cast<size_t>(count_)}; }
  /// How many limbs lie after the point; negative when zero limbs at the end of an integer are not stored.
  int32_t fractionLimbCount() const noexcept { return fractionCount_; }

  /// The integer part, truncated toward zero and wrapped to the width of T.
  template <NumericInteger T>
  explicit operator T() const noexcept {
    return static_cast<T>(wrappedInteger());
  }

  explicit operator double() const noexcept;

  /// False, leaving `out` alone, when the number has a fraction or more than 18 digits.
  template <std::signed_integral T>
    requires(sizeof(T) == sizeof(int64_t))
  bool toInteger(T& out) const noexcept {
    if (!isInteger() || integerLimbCount() > 2) return false;
    out = static_cast<T>(*this);
    return true;
  }

  /// Each is an overflow unless the number is an integer in the range of the result.
  uint8_t safeAsByte() const;
  uint16_t safeAsUInt16() const;
  uint32_t safeAsUInt32() const;
  uint64_t safeAsUInt64() const;
  int64_t safeAsInt64() const;

  /// A checksum of the representation. It borrows the table of CRC-32 but is not one; stored data depends on it.
  uint32_t calculateChecksum(uint32_t seed) const noexcept;

  /// The canonical text, such as "-0.5": no plus sign, exponent, grouping or needless zeros.
  WString toString() const;
  void toString(CString& out) const;

  /// Reads blanks, a sign, ASCII digits, a point and more digits, each of them optional, so text that is no number
  /// gives zero. `end` receives the first character that was not accepted.
  Numeric& fromString(const char16_t* text, const char16_t** end = nullptr);
  Numeric& fromString(const char* text, const char** end = nullptr);

  /// As fromString, for text without a terminator; `used` receives the number of characters accepted.
  [[nodiscard]] static Numeric parse(std::u16string_view text, size_t* used = nullptr);
  [[nodiscard]] static Numeric parse(std::string_view text, size_t* used = nullptr);

  /// Writes the canonical text.
  void toStream(IWriter* writer) const;
  /// Reads as fromString does and leaves the first other character in the reader. True when anything was consumed,
  /// even a blank or a lone sign.
  bool fromStream(IReader* reader);

  /// The list form is the canonical text as one 8-bit string item.
  void toBinary(IListOutStream* out) const;
  void fromBinary(IListInStream* in);

  /// Writes the canonical text, cut to `size` - 1 bytes, and a terminator; nothing when `size` is 0.
  void digits(char* buffer, unsigned size) const;

  /// Writes a sign and exactly `length` digits, `precision` of them after a point: "+001.50". When the rounded number
  /// does not fit, writes nines and returns false. `buffer` holds `length` + 3 bytes; `precision` <= `length`.
  bool digits(char* buffer, unsigned length, unsigned precision, NumericRoundMode mode) const;
  /// The same in the rounding mode of the current process.
  bool digits(char* buffer, unsigned length, unsigned precision) const;

  friend bool operator==(const Numeric& a, const Numeric& b) noexcept { return a.compare(b) == 0; }
  friend std::strong_ordering operator<=>(const Numeric& a, const Numeric& b) noexcept { return a.compare(b) <=> 0; }

  friend Numeric operator+(Numeric a, const Numeric& b) { return std::move(a += b); }
  friend Numeric operator-(Numeric a, const Numeric& b) { return std::move(a -= b); }
  friend Numeric operator*(const Numeric& a, const Numeric& b) {
    Numeric product;
    product.assignProduct(a, b);
    return product;
  }
  friend Numeric operator/(Numeric a, const Numeric& b) { return std::move(a /= b); }
  friend Numeric operator%(Numeric a, const Numeric& b) { return std::move(a %= b); }

 private:
  static constexpr uint32_t kInlineLimbs = 4;

  bool onHeap() const noexcept { return capacity_ > kInlineLimbs; }
  /// Zero or less for a number below one.
  int32_t integerLimbCount() const noexcept { return count_ - fractionCount_; }

  /// The limb of weight 10^(9 * position), zero where none is stored.
  Limb getDigit(int32_t position) const noexcept {
    const auto index = static_cast<uint32_t>(position + fractionCount_);
    return index < static_cast<uint32_t>(count_) ? limbs_[index] : 0;
  }

  void copyInlinePart(const Numeric& other) noexcept {
    count_ = other.count_;
    fractionCount_ = other.fractionCount_;
    sign_ = other.sign_;
    inline_ = other.inline_;
  }

  /// This number must own no heap array.
  void take(Numeric& other) noexcept {
    copyInlinePart(other);
    if (other.onHeap()) {
      capacity_ = std::exchange(other.capacity_, kInlineLimbs);
      limbs_ = std::exchange(other.limbs_, other.inline_.data());
    }
    other.count_ = 0;
    other.fractionCount_ = 0;
    other.sign_ = 1;
  }

  void releaseStorage() noexcept {
    if (onHeap()) releaseHeap();
  }

  void releaseHeap() noexcept;
  void storeOnHeap(std::span<const Limb> source);
  /// Normalises and stores a result. `source` must not be this number's own storage.
  void assign(std::span<const Limb> source, int64_t fractionCount, int sign);
  template <class Ch>
  void assignDigits(std::basic_string_view<Ch> integer, std::basic_string_view<Ch> fraction, int sign);
  template <class Source>
  size_t read(Source source);

  void add(const Numeric& other, int otherSign);
  /// Adds the magnitude of `other`, which is not zero, unless that might change which limbs are stored.
  bool addInPlace(const Numeric& other) noexcept;
  void assignProduct(const Numeric& a, const Numeric& b);
  int compareMod(const Numeric& other) const noexcept;
  uint64_t wrappedInteger() const noexcept;

  uint32_t capacity_ = kInlineLimbs;
  int32_t count_ = 0;
  int32_t fractionCount_ = 0;
  int8_t sign_ = 1;
  std::array<Limb, kInlineLimbs> inline_{};
  Limb* limbs_ = inline_.data();
};

inline bool numeric_is_nonzero(const Numeric& value) noexcept { return !value.isZero(); }

/// The integer that a literal such as "0x1F" writes, of any length. Throws IllegalArgumentException.
VORN_API Numeric create_numeric_from_hex_literal_string(std::u16string_view text);

/// The integer that a literal such as "0b101" writes, of any length. Throws IllegalArgumentException.
VORN_API Numeric create_numeric_from_binary_literal_string(std::u16string_view text);

}  // namespace vorn
