#include <algorithm>

#include <vorn/base/io/list_stream.h>
#include <vorn/presentation/geometry.h>

namespace vorn {

Rect& Rect::offset(int32_t dx, int32_t dy) noexcept {
  left = wrap(left, dx);
  right = wrap(right, dx);
  top = wrap(top, dy);
  bottom = wrap(bottom, dy);
  return *this;
}

Rect& Rect::inflate(int32_t dx, int32_t dy) noexcept {
  left = wrap(left, -int64_t{dx});
  right = wrap(right, dx);
  top = wrap(top, -int64_t{dy});
  bottom = wrap(bottom, dy);
  return *this;
}

Rect& Rect::normalize() noexcept {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  return *this;
}

Rect Rect::intersect(const Rect& a, const Rect& b) noexcept {
  const auto clamp = [](int32_t edge, int32_t low, int32_t high) { return std::min(std::max(edge, low), high); };
  return {clamp(a.left, b.left, b.right), clamp(a.top, b.top, b.bottom), clamp(a.right, b.left, b.right),
          clamp(a.bottom, b.top, b.bottom)};
}

Rect Rect::combine(const Rect& a, const Rect& b) noexcept {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int32_t Rect::hash() const noexcept {
  uint32_t h = static_cast<uint32_t>(left);
  for (const int32_t edge : {top, right, bottom}) h = h * 7 + static_cast<uint32_t>(edge);
  return static_cast<int32_t>(h);
}

void to_stream(ListOutStream& out, const Rect& rect) {
  out.putRecord([&] {
    for (const int32_t edge : {rect.left, rect.top, rect.right, rect.bottom}) out.put(edge);
  });
}

void from_stream(ListInStream& in, Rect& rect) {
  in.getRecord([&] {
    for (int32_t* edge : {&rect.left, &rect.top, &rect.right, &rect.bottom}) in.get(*edge);
  });
}

}  // namespace vorn
