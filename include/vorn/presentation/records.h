#pragma once

#include <cstdint>

// Fixed-width records with the layouts that stored presentation values and their callers share.

namespace vorn {

/// red + green * 256 + blue * 65536; the top byte is 0.
using COLORREF = uint32_t;

struct RGBTRIPLE {
  uint8_t rgbtBlue;
  uint8_t rgbtGreen;
  uint8_t rgbtRed;
};

struct POINT {
  int32_t x;
  int32_t y;
};

struct SIZE {
  int32_t cx;
  int32_t cy;
};

struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

inline constexpr int kLfFaceSize = 32;

/// A font description: sizes, attributes and a zero-terminated face name.
struct LOGFONTW {
  int32_t lfHeight;
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[kLfFaceSize];
};

static_assert(sizeof(RGBTRIPLE) == 3 && sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);
static_assert(sizeof(LOGFONTW) == 92);

/// a * b / c with a 64-bit product, rounded to the nearest integer, halves away from zero. -1 when c is 0 or the
/// quotient doesn't fit.
constexpr int32_t MulDiv(int32_t a, int32_t b, int32_t c) noexcept {
  if (c == 0) return -1;
  const int64_t product = int64_t{a} * b;
  const bool negative = (product < 0) != (c < 0);
  const uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  const uint64_t divisor = c < 0 ? 0 - static_cast<uint64_t>(int64_t{c}) : static_cast<uint64_t>(c);
  uint64_t quotient = magnitude / divisor;
  if ((magnitude % divisor) * 2 >= divisor) ++quotient;
  if (quotient > (negative ? uint64_t{1} << 31 : (uint64_t{1} << 31) - 1)) return -1;
  return negative ? static_cast<int32_t>(0 - quotient) : static_cast<int32_t>(quotient);
}

}  // namespace vorn
