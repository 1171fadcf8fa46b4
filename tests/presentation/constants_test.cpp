/*
 * Pins the fixed numbers of the presentation constants and the mapping from system names to their
 * enumerators. Two constants are also copied during static initialisation, to prove that they are
 * ready before any code runs.
 */
#include <gtest/gtest.h>

#include <vorn/presentation/client_os.h>
#include <vorn/presentation/constants.h>

#include "support/list_storage.h"

namespace vorn {
namespace {

// Read while other files' statics are made: they must be constants.
const Color kCopiedAtStartUp = k83LogoColor;
// C++ doesn't fix the order of dynamic initialisation between source files, so a constant built at
// run time could still be zeroed memory when it is copied here.
const Font kFontCopiedAtStartUp = k83StandardFont;

TEST(ConstantsTest, ColoursHoldTheirNumbers) {
  EXPECT_EQ(k83FormBackColor, Color(Color::Absolute, CompositeID(0xFFFFFF)));
  EXPECT_EQ(k83MenuBackColor, k83FormBackColor);
  // Compares the early copy with a literal, because comparing it with the constant alone wouldn't
  // show what the number is.
  EXPECT_EQ(kCopiedAtStartUp.id.id(), 0x2019D7);
  EXPECT_EQ(k83LogoColorCOLORREF, 0x2019D7U);
  EXPECT_EQ(k83MenuShortCutTextCOLORREF, 0x999999U);
  EXPECT_EQ(k83TextCOLORREF, 0x333333U);
  EXPECT_EQ(k83FunctionMenuBackColor, Color(CompositeID(-1)));
  EXPECT_EQ(k83FunctionMenuBackColor.kind, Color::StyleItem);
  EXPECT_EQ(kActivityCOLORREF, 0x1FCCFAU);
  EXPECT_EQ(kStandardSelectedAreaColorAlpha, 64);
}

TEST(ConstantsTest, TheStandardFontIsAbsoluteArial) {
  EXPECT_EQ(kFontCopiedAtStartUp, k83StandardFont);
  EXPECT_EQ(test::on_one_line(test::serialized(k83StandardFont)),
            u"{7,0,0,100,0,0,0,400,0,0,0,0,0,0,0,34,\"Arial\",1,100}");
}

// Matching is by exact letters: another case or a trailing space gives Unknown.
TEST(ClientOSTest, NamesMatchExactly) {
  const struct {
    std::u16string_view name;
    ClientOSInfo os;
  } cases[] = {
      {u"Android", ClientOSInfo::Android},  {u"iOS", ClientOSInfo::iOS},
      {u"Linux", ClientOSInfo::Linux},      {u"MacOS", ClientOSInfo::MacOS},
      {u"Windows", ClientOSInfo::Windows},  {u"WindowsRuntime", ClientOSInfo::WindowsRuntime},
      {u"windows", ClientOSInfo::Unknown},  {u"IOS", ClientOSInfo::Unknown},
      {u"Windows ", ClientOSInfo::Unknown}, {u"", ClientOSInfo::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(client_os_from_u16string(c.name), c.os);
}

}  // namespace
}  // namespace vorn
