/*
 * Checks the integer arithmetic of Rect, Point, Size and MulDiv: edge clamping, half-open
 * containment, wrapping, rounding and the list form. The cases work on plain values and need no
 * process, and the MulDiv and constant checks are settled at compile time.
 */
#include <climits>

#include <gtest/gtest.h>

#include <vorn/presentation/geometry.h>

#include "support/list_storage.h"

namespace vorn {
namespace {

TEST(RectTest, IntersectClampsTheFirstIntoTheSecond) {
  EXPECT_EQ(Rect::intersect(Rect(0, 0, 10, 10), Rect(20, 0, 30, 10)), Rect(20, 0, 20, 10));
  EXPECT_EQ(Rect::intersect(Rect(20, 0, 30, 10), Rect(0, 0, 10, 10)), Rect(10, 0, 10, 10));
  // The inverted second rectangle fixes the order of clamping: the edge 0 is raised to 5 and then
  // lowered to 2, while lowering first would end at 5.
  EXPECT_EQ(Rect::intersect(Rect(0, 0, 10, 10), Rect(5, 5, 2, 2)), Rect(2, 2, 2, 2));
  Rect r(0, 0, 10, 10);
  EXPECT_EQ(r.intersect(Rect(5, -5, 15, 5)), Rect(5, 0, 10, 5));
  EXPECT_EQ(Rect::combine(Rect(0, 5, 10, 10), Rect(-2, 7, 3, 20)), Rect(-2, 5, 10, 20));
}

TEST(RectTest, GeometryOfEdgesAndInvertedRectangles) {
  const Rect r(0, 0, 10, 5);
  EXPECT_TRUE(r.contains(Point(0, 0)));
  EXPECT_FALSE(r.contains(Point(10, 2)));
  EXPECT_FALSE(r.contains(Point(2, 5)));
  EXPECT_FALSE(Rect(0, 0, -5, 3).empty());
  EXPECT_TRUE(Rect(4, 0, 4, 3).empty());
  // The sum of the two edges is halved toward zero: -3 / 2 is -1.
  EXPECT_EQ(Rect(-3, 0, 0, 0).center(), Point(-1, 0));
  EXPECT_EQ(Rect(Point(1, 2), Size(3, 4)), Rect(1, 2, 4, 6));
  EXPECT_EQ(Rect(5, 6, 1, 2).normalize(), Rect(1, 2, 5, 6));
  EXPECT_EQ(Rect(0, 0, 1, 1).offset(2, 3).inflate(Size(1, 1)), Rect(1, 2, 4, 5));
  EXPECT_EQ(r.size(), Size(10, 5));
}

TEST(RectTest, ExtremeEdgesWrapInsteadOfOverflowing) {
  const Rect r(INT32_MAX, INT32_MAX, INT32_MAX, 1);
  // INT32_MAX + INT32_MAX wraps to -2, whose half is -1, and INT32_MAX + 1 wraps to INT32_MIN.
  EXPECT_EQ(r.center(), Point(-1, INT32_MIN / 2));
  EXPECT_EQ(Rect(1, 2, 3, 4).hash(), ((1 * 7 + 2) * 7 + 3) * 7 + 4);
  EXPECT_EQ(Rect(INT32_MAX, 0, 0, 0).hash(), static_cast<int32_t>(uint32_t{INT32_MAX} * 343));
}

TEST(RectTest, ListFormRoundTripsAndSkipsAppendedItems) {
  const WString text = test::write_text([](ListOutStream& out) { to_stream(out, Rect(1, -2, 3, 4)); });
  EXPECT_EQ(test::on_one_line(text), u"{1,-2,3,4}");
  Rect read;
  test::read_text(u"{1,-2,3,4,5,{6}}", [&](ListInStream& in) { from_stream(in, read); });
  EXPECT_EQ(read, Rect(1, -2, 3, 4));
}

TEST(RectTest, ConstantsAreReadyAtCompileTime) {
  static_assert(kEmptyRect == Rect() && kLastPixel == Point(-1, -1) && kEmptyPoint == Point());
  static_assert(MulDiv(7, 1, 2) == 4 && MulDiv(-7, 1, 2) == -4 && MulDiv(5, 1, 3) == 2);
  // A zero divisor and a quotient that doesn't fit both give -1, so a caller can't tell them from
  // a true -1. INT32_MIN still fits and is returned as it is.
  static_assert(MulDiv(1, 1, 0) == -1 && MulDiv(INT32_MAX, 2, 1) == -1 && MulDiv(INT32_MIN, 1, 1) == INT32_MIN);
  static_assert(MulDiv(INT32_MAX, INT32_MAX, INT32_MAX) == INT32_MAX && MulDiv(-130, 9600, -72000) == 17);
}

}  // namespace
}  // namespace vorn
