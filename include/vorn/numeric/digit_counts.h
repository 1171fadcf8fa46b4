#pragma once

#include <cstdint>

#include <vorn/numeric/numeric.h>

namespace vorn {

/// The digits that a number needs on each side of the point. Zero needs none, so it fits any limits.
struct DigitCounts {
  explicit DigitCounts(const Numeric& number) noexcept {
    uint32_t length = 0;
    number.lengthAndPrecision(length, fraction);
    integer = number.isZero() ? 0 : length - fraction;
  }

  uint32_t integer = 0;
  uint32_t fraction = 0;
};

}  // namespace vorn
