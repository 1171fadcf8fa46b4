#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/presentation/records.h>

namespace vorn {

class ListInStream;
class ListOutStream;

struct Point : POINT {
  constexpr Point() noexcept : POINT{0, 0} {}
  constexpr Point(int32_t x, int32_t y) noexcept : POINT{x, y} {}
  constexpr Point(const POINT& point) noexcept : POINT(point) {}

  constexpr bool operator==(const Point& other) const noexcept { return x == other.x && y == other.y; }
};

struct Size : SIZE {
  constexpr Size() noexcept : SIZE{0, 0} {}
  constexpr Size(int32_t cx, int32_t cy) noexcept : SIZE{cx, cy} {}
  constexpr Size(const SIZE& size) noexcept : SIZE(size) {}

  constexpr bool operator==(const Size& other) const noexcept { return cx == other.cx && cy == other.cy; }
};

/// A rectangle whose left and top edges are inside and whose right and bottom edges are one past it. Only
/// normalize() makes left <= right and top <= bottom. Sums wrap at 32 bits.
struct VORN_API Rect : RECT {
  constexpr Rect() noexcept : RECT{0, 0, 0, 0} {}
  constexpr Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) noexcept : RECT{left, top, right, bottom} {}
  constexpr Rect(const POINT& topLeft, const POINT& bottomRight) noexcept
      : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}
  constexpr Rect(const POINT& topLeft, const SIZE& size) noexcept
      : RECT{topLeft.x, topLeft.y, wrap(topLeft.x, size.cx), wrap(topLeft.y, size.cy)} {}
  constexpr Rect(const RECT& rect) noexcept : RECT(rect) {}

  constexpr Point topLeft() const noexcept { return {left, top}; }
  constexpr Point topRight() const noexcept { return {right, top}; }
  constexpr Point bottomRight() const noexcept { return {right, bottom}; }
  constexpr Point bottomLeft() const noexcept { return {left, bottom}; }
  /// The halves of the wrapped sums, truncated toward zero.
  constexpr Point center() const noexcept { return {wrap(left, right) / 2, wrap(top, bottom) / 2}; }
  constexpr Size size() const noexcept { return {width(), height()}; }
  constexpr int32_t width() const noexcept { return wrap(right, -static_cast<int64_t>(left)); }
  constexpr int32_t height() const noexcept { return wrap(bottom, -static_cast<int64_t>(top)); }
  /// An inverted rectangle is not empty.
  constexpr bool empty() const noexcept { return right == left || bottom == top; }
  constexpr bool contains(const POINT& p) const noexcept {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }

  Rect& offset(const POINT& delta) noexcept { return offset(delta.x, delta.y); }
  Rect& offset(int32_t dx, int32_t dy) noexcept;
  Rect& inflate(const SIZE& delta) noexcept { return inflate(delta.cx, delta.cy); }
  Rect& inflate(int32_t dx, int32_t dy) noexcept;
  Rect& normalize() noexcept;

  /// Each edge of `a` clamped into `b`, the minimum taken last: disjoint rectangles give an empty one on an edge of
  /// `b`.
  static Rect intersect(const Rect& a, const Rect& b) noexcept;
  Rect& intersect(const Rect& other) noexcept { return *this = intersect(*this, other); }
  /// The bounding box.
  static Rect combine(const Rect& a, const Rect& b) noexcept;
  Rect& combine(const Rect& other) noexcept { return *this = combine(*this, other); }

  constexpr bool operator==(const Rect& other) const noexcept {
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
  }

  /// ((left * 7 + top) * 7 + right) * 7 + bottom, wrapping.
  int32_t hash() const noexcept;

 private:
  static constexpr int32_t wrap(int64_t a, int64_t b) noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  }
};

/// The all-zero rectangle.
inline constexpr Rect kEmptyRect;
inline constexpr Point kEmptyPoint{0, 0};
/// Stands for "no particular pixel".
inline constexpr Point kLastPixel{-1, -1};

/// The list {left, top, right, bottom}.
VORN_API void to_stream(ListOutStream& out, const Rect& rect);
/// Reads the four edges and skips what a later version appends.
VORN_API void from_stream(ListInStream& in, Rect& rect);

}  // namespace vorn
