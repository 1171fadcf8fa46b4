#pragma once

#include <cstdint>

// The shapes that a type description can ask of numbers, strings, binary data and dates. Each `merge` gives the
// narrowest shape that allows whatever either of its arguments does.

namespace vorn {

class NumericQualifiers {
 public:
  static constexpr uint32_t kMaxLength = 64;

  constexpr NumericQualifiers() noexcept = default;

  /// The length is capped at kMaxLength, and the precision at the length.
  constexpr NumericQualifiers(uint32_t length, uint32_t precision, bool positive = false) noexcept
      : length_(length < kMaxLength ? length : kMaxLength),
        precision_(precision < length_ ? precision : length_),
        positive_(positive) {}

  /// All digits; 0 for no limit.
  constexpr uint32_t length() const noexcept { return length_; }
  /// The digits after the point.
  constexpr uint32_t precision() const noexcept { return precision_; }
  /// The digits before it.
  constexpr uint32_t integerLength() const noexcept { return length_ - precision_; }
  /// Whether negative numbers are ruled out.
  constexpr bool positive() const noexcept { return positive_; }

  static constexpr NumericQualifiers merge(const NumericQualifiers& a, const NumericQualifiers& b) noexcept {
    const bool positive = a.positive_ && b.positive_;
    if (a.length_ == 0 || b.length_ == 0) return {0, 0, positive};
    const uint32_t precision = (a.precision_ > b.precision_ ? a : b).precision_;
    return {(a.integerLength() > b.integerLength() ? a : b).integerLength() + precision, precision, positive};
  }

  bool operator==(const NumericQualifiers&) const = default;

 private:
  uint32_t length_ = 0;
  uint32_t precision_ = 0;
  bool positive_ = false;
};

/// A length counted in `Unit`s.
template <class Unit>
class LengthQualifiers {
 public:
  // What allowedLength() gives.
  static constexpr bool kFixed = false;    ///< Anything shorter is padded.
  static constexpr bool kVariable = true;  ///< It may be shorter.

  constexpr LengthQualifiers() noexcept = default;

  /// An unlimited length is always variable.
  constexpr explicit LengthQualifiers(uint32_t length, bool allowedLength = kVariable) noexcept
      : length_(length), allowedLength_(allowedLength || length == 0) {}

  /// 0 for no limit.
  constexpr uint32_t length() const noexcept { return length_; }
  constexpr bool allowedLength() const noexcept { return allowedLength_; }
  constexpr bool isFixed() const noexcept { return allowedLength_ == kFixed; }

  /// The length to which `size` units are cut or padded.
  constexpr uint64_t fit(uint64_t size) const noexcept {
    return length_ != 0 && (size > length_ || isFixed()) ? length_ : size;
  }

  static constexpr LengthQualifiers merge(const LengthQualifiers& a, const LengthQualifiers& b) noexcept {
    if (a.length_ == 0 || b.length_ == 0) return {};
    return LengthQualifiers((a.length_ > b.length_ ? a : b).length_, a.allowedLength_ || b.allowedLength_);
  }

  bool operator==(const LengthQualifiers&) const = default;

 private:
  uint32_t length_ = 0;
  bool allowedLength_ = kVariable;
};

using StringQualifiers = LengthQualifiers<char16_t>;
using BinaryQualifiers = LengthQualifiers<uint8_t>;

class DateQualifiers {
 public:
  // The bits of fractions().
  static constexpr int32_t kDate = 1;
  static constexpr int32_t kTime = 2;
  static constexpr int32_t kDateTime = kDate | kTime;

  constexpr DateQualifiers() noexcept = default;

  /// Neither bit means both.
  constexpr explicit DateQualifiers(int32_t fractions) noexcept
      : fractions_((fractions & kDateTime) != 0 ? fractions & kDateTime : kDateTime) {}

  constexpr int32_t fractions() const noexcept { return fractions_; }

  static constexpr DateQualifiers merge(const DateQualifiers& a, const DateQualifiers& b) noexcept {
    return DateQualifiers(a.fractions_ | b.fractions_);
  }

  bool operator==(const DateQualifiers&) const = default;

 private:
  int32_t fractions_ = kDateTime;
};

}  // namespace vorn
