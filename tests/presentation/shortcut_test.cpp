#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/presentation/shortcut.h>

namespace vorn {
namespace {

TEST(ShortCutTest, ParsesModifiersInAnyOrderAndPresentsThemInOne) {
  const struct {
    const char16_t* text;
    uint16_t vkey;
    uint8_t flags;
    const char16_t* presentation;
  } cases[] = {
      {u"Shift+Ctrl+F5", 0x74, 12, u"Ctrl+Shift+F5"},
      {u"Ctrl+Shift+A", 0x41, 12, u"Ctrl+Shift+A"},
      {u"Shift+Alt+Ctrl+Del", 0x2E, 28, u"Ctrl+Alt+Shift+Del"},
      {u"+", 0xBB, 0, u"+"},
      {u"Ctrl++", 0xBB, 8, u"Ctrl++"},
      {u"Num +", 0x6B, 0, u"Num +"},
      {u"A+Ctrl+B", 0x42, 8, u"Ctrl+B"},
      {u"`", 0xC0, 0, u"`"},
      {u"", 0, 0, u""},
  };
  for (const auto& c : cases) {
    const ShortCut shortcut = short_cut_from_presentation(c.text);
    EXPECT_EQ(shortcut.vkey(), c.vkey);
    EXPECT_EQ(shortcut.flags(), c.flags);
    EXPECT_EQ(shortcut.getPresentation(), c.presentation);
  }
}

TEST(ShortCutTest, RefusesRepeatedModifiersAndUnknownNames) {
  for (const char16_t* text : {u"Ctrl+Ctrl+A", u"ctrl+a", u"Ctrl+a", u"Ctrl+", u"Ctrl+F25", u"Shift"}) {
    EXPECT_THROW(short_cut_from_presentation(text), IllegalArgumentException);
  }
}

TEST(ShortCutTest, KeysOutsideTheTable) {
  EXPECT_TRUE(ShortCut::isVirtualKeyValid(0xC0));
  EXPECT_TRUE(ShortCut::isVirtualKeyValid(0));
  EXPECT_FALSE(ShortCut::isVirtualKeyValid(0x0C));
  EXPECT_FALSE(ShortCut::isVirtualKeyValid(0xFFFF));
  EXPECT_EQ(ShortCut(0x0C, 0).getPresentation(), u"Enter");
  EXPECT_EQ(ShortCut(0xC1, ShortCut::kAlt).getPresentation(), u"Alt+`");
}

TEST(ShortCutTest, CopiesAndOrder) {
  ShortCut a(0x41, 0);
  ASSERT_EQ(a.getPresentation(), u"A");
  const ShortCut built(a);
  ShortCut assigned(0x42, 0);
  assigned = a;
  EXPECT_EQ(built.getPresentation(), u"A");
  EXPECT_EQ(assigned, a);
  EXPECT_EQ(assigned.getPresentation(), u"A");
  EXPECT_LT(ShortCut(0x41, 16), ShortCut(0x42, 0));
  EXPECT_LT(ShortCut(0x41, 4), ShortCut(0x41, 8));
}

}  // namespace
}  // namespace vorn
