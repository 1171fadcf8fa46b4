/*
 * Checks the stored form of a colour, its comparison and its order. Most tests read a list text
 * into a colour or write one out and compare the result on a single line. Reading accepts several
 * versions of the format, while writing produces version 3, so an older record changes its shape
 * when it is saved again.
 */
#include <gtest/gtest.h>

#include <vorn/presentation/color.h>

#include "support/list_storage.h"

namespace vorn {
namespace {

using test::deserialize_from;
using test::on_one_line;
using test::serialized;

constexpr GUID kItemGuid = "5f1d2c4e-0a9b-4c3d-8e7f-112233445566"_guid;

// The second argument is what the colour holds before reading. Passing something unusual there
// shows whether the reader overwrites every part.
Color read_color(std::u16string_view text, Color color = {}) {
  deserialize_from(text, color);
  return color;
}

TEST(ColorTest, WritesTheCurrentVersionWithTheGuidOnlyWhenThereIsOne) {
  EXPECT_EQ(on_one_line(serialized(Color())), u"{3,0,{0}}");
  EXPECT_EQ(on_one_line(serialized(Color(Color::Absolute, CompositeID(255)))), u"{3,0,{255}}");
  const Color item(CompositeID(7, kItemGuid));
  EXPECT_EQ(on_one_line(serialized(item)), u"{3,3,{7,5f1d2c4e-0a9b-4c3d-8e7f-112233445566}}");
  EXPECT_EQ(read_color(serialized(item)), item);
}

// Version 1 has no kind and means an absolute colour: 16711680 is 0xFF0000. Versions 0 and 2 add
// the kind, and from 3 on the number sits in its own list. Extra elements of a newer version are
// skipped.
TEST(ColorTest, ReadsEveryVersion) {
  const struct {
    std::u16string_view text;
    Color expected;
  } cases[] = {
      {u"{1,16711680}", Color(Color::Absolute, CompositeID(0xFF0000))},
      {u"{2,1,5}", Color(Color::WindowsColor, CompositeID(5))},
      {u"{0,2,9}", Color(Color::WebColor, CompositeID(9))},
      {u"{3,3,{-4}}", Color(CompositeID(-4))},
      {u"{4,2,{17},\"x\",{1,2}}", Color(Color::WebColor, CompositeID(17))},
  };
  for (const auto& c : cases) EXPECT_EQ(read_color(c.text, Color(Color::AutoColor, CompositeID(3))), c.expected);
  EXPECT_EQ(on_one_line(serialized(read_color(u"{2,1,5}"))), u"{3,1,{5}}");
}

TEST(ColorTest, AZeroGuidBesideNumberZeroCountsAsNone) {
  EXPECT_EQ(read_color(u"{3,3,{0,00000000-0000-0000-0000-000000000000}}"), Color(CompositeID(0)));
}

// The kind outweighs the number: the largest absolute colour still sorts before Windows colour 0.
TEST(ColorTest, OrdersByKindFirst) {
  EXPECT_LT(Color(Color::Absolute, CompositeID(0xFFFFFF)), Color(Color::WindowsColor, CompositeID(0)));
  EXPECT_LT(Color(Color::WebColor, CompositeID(1)), Color(Color::WebColor, CompositeID(2)));
  EXPECT_NE(Color(Color::WebColor, CompositeID(1)), Color(Color::WindowsColor, CompositeID(1)));
}

// In turn: no opening brace, an empty number list, a kind that isn't a number, and no closing
// brace.
TEST(ColorTest, MalformedListsRaise) {
  for (const std::u16string_view text : {u"3,0,{1}}", u"{3,0,}", u"{3,x,{1}}", u"{3,0"}) {
    EXPECT_ANY_THROW(read_color(text));
  }
}

}  // namespace
}  // namespace vorn
