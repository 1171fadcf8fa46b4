/*
 * Checks the enumerations that scripts see: finding items by name, the numbers behind them, their
 * stored form and their display texts. A factory object exposes its items as properties, so a test
 * asks for a position by name, reads the value there and compares it with one built from a type id
 * and a number. Position and number are separate things and agree only in some enumerations.
 */
#include "support/enumerations.h"

#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/enumerations/pictures.h>
#include <vorn/presentation/enumerations/platform_type.h>
#include <vorn/presentation/enumerations/printing.h>
#include <vorn/presentation/enumerations/text_layout.h>
#include <vorn/presentation/enumerations/user_interface.h>
#include <vorn/scom/instances.h>

#include "support/process_test.h"

namespace vorn {
namespace {

using EnumerationsTest = test::ProcessTest;
using test::property;

// The record holds a type guid and the item's number, not its name, so renumbering an item would
// change the meaning of stored data. The name is found in any letter case.
TEST_F(EnumerationsTest, AnItemIsFoundByNameAndStoredByNumber) {
  const auto align = create_instance<IContext_>(kHorizontalAlignFactoryClsid);
  ASSERT_EQ(align->findProp(u"право"), 2);
  const Value right = property(*align, 2);
  EXPECT_EQ(test::serialized(right), uR"({"#",43f9c095-40e8-441a-8fad-20a45798c71b,2})");
  EXPECT_TRUE(test::value_from_record(test::serialized(right)).equals(right));
  // The same number under another type is a different value.
  EXPECT_FALSE(right.equals(enum_value(kVerticalAlignTypeId, 2)));
}

// The second column is the number of items; adding or removing an item means changing it here too.
TEST_F(EnumerationsTest, EachHasItsItemsUnderBothNames) {
  const struct {
    Term name;
    int32_t items;
  } cases[] = {
      {kPropEnumTermHAlign, 5},
      {kPropEnumTermVAlign, 3},
      {kPropEnumTermPageOrientation, 2},
      {kPropEnumTermPictureSizeMode, 8},
      {kPropEnumPictureFormat, 10},
      {{u"UseOutput", u"ИспользованиеВывода"}, 3},
      {{u"PrintDialogUseMode", u"РежимИспользованияДиалогаПечати"}, 2},
      {kPropEnumTermPlatformType, 17},
      {kResizeType, 2},
      {kCellTextPosition, 6},
      {kPropEnumTermDuplexType, 4},
      {kPropEnumTermPageMarginType, 4},
      {kMainWindowModeEnumTerm, 5},
      {kFileDragModeEnumTerm, 2},
      {kRepresentableDocumentBatchFileType, 8},
      {kEnumColorDepthType, 5},
      {kEnumTextDirection, 2},
      {kColorTypeTerm, 5},
      {kFontTypeTerm, 4},
      {kBorderTypeTerm, 2},
      {kControlBorderTypeTerm, 9},
  };
  for (const auto& [name, items] : cases) {
    test::expect_enumeration(name, items);
  }
}

// Position 2 of the window modes holds number 4, and position 1 of the control borders holds
// number 200. Code that passes a position where a number is expected would get another item or
// none.
TEST_F(EnumerationsTest, NumbersAreNotAlwaysPositions) {
  const auto windowMode = create_instance<IContext_>(kMainClientApplicationWindowModeFactoryClsid);
  EXPECT_EQ(windowMode->findProp(u"EmbeddedWorkplace"), 2);
  EXPECT_TRUE(property(*windowMode, 2).equals(enum_value(kMainClientApplicationWindowModeTypeId, 4)));
  EXPECT_TRUE(is_undefined_value(Value(Type(kDuplexPrintingTypeTypeId).createIValue())));

  const auto colorType = create_instance<IContext_>(kColorTypeFactoryClsid);
  EXPECT_EQ(colorType->findProp(u"WebЦвет"), 2);
  EXPECT_TRUE(property(*colorType, 1).equals(enum_value(kColorTypeTypeId, 3)));
  const auto borderType = create_instance<IContext_>(kControlBorderTypeFactoryClsid);
  EXPECT_EQ(borderType->findProp(u"Double"), 1);
  EXPECT_TRUE(property(*borderType, 1).equals(enum_value(kControlBorderTypeValueTypeId, 200)));
  // The control border enumeration has nine items, so 8 would do as a position, but no item has
  // that number and the value counts as undefined.
  EXPECT_TRUE(is_undefined_value(enum_value(kControlBorderTypeValueTypeId, 8)));
}

// The display text is looked up when it is asked for: the same value changes its text as soon as
// the locale does.
TEST_F(EnumerationsTest, ItemsShowInTheUsersLanguage) {
  const Value depth = enum_value(kColorDepthTypeId, 24);
  EXPECT_EQ(to_string(depth), u"24 bits per pixel");
  useLocale(u"ru_RU");
  EXPECT_EQ(to_string(depth), u"24 бита на пиксель");

  process().setScriptVariant(kRussian);
  const auto platforms = create_instance<IContext_>(kPlatformTypeFactoryClsid);
  EXPECT_EQ(platforms->findProp(u"linux_arm64"), 4);
  // An item without a Russian name gives a null pointer, not an empty string, even when the script
  // variant is Russian.
  EXPECT_EQ(platforms->getPropName(4, kRussian), nullptr);
}

}  // namespace
}  // namespace vorn
