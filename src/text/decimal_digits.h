#pragma once

#include <array>
#include <string_view>

namespace vorn {

/// The magnitude of a finite double, correctly rounded to a number of significant decimal digits.
class DecimalDigits {
 public:
  static constexpr int kMaxCount = 164;

  /// `count` is from 1 to `kMaxCount`.
  DecimalDigits(double value, int count);

  std::string_view digits() const { return {text_.data() + 1, count_}; }
  /// The digits without their trailing zeros, but at least one.
  std::string_view trimmed() const;
  /// The power of ten of the first digit; 0 for the value zero.
  int exponent() const { return exponent_; }

 private:
  std::array<char, kMaxCount + sizeof ".e+308"> text_;
  size_t count_;
  int exponent_;
};

}  // namespace vorn
