/*
 * Looks at enumerations from the script side. A type is found by its name and leads to a factory,
 * which lists its items as context properties, so a position in that list is a property index. The
 * value read there carries the item's number, and enum_value builds the same value straight from
 * type and number. Stored records and equality go by type and number, while names and shown texts
 * depend on the language. Position and number often agree, but the tests keep them apart because
 * they may differ.
 */
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/objects/enumerations/error_category.h>
#include <vorn/objects/enumerations/pictures.h>
#include <vorn/objects/enumerations/platform_type.h>
#include <vorn/objects/enumerations/printing.h>
#include <vorn/objects/enumerations/text_encoding.h>
#include <vorn/objects/enumerations/text_layout.h>
#include <vorn/objects/enumerations/user_interface.h>
#include <vorn/scom/instances.h>
#include <vorn/script/context.h>
#include <vorn/script/enumeration.h>

#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/stored_values.h"

namespace vorn {
namespace {

using EnumerationsTest = test::ProcessTest;

// The check does not stop the test: after a failed read the caller goes on with whatever the call
// left in the value.
Value property(IContext_& object, int32_t index) {
  Value value;
  EXPECT_TRUE(object.getPropVal(index, value));
  return value;
}

TEST_F(EnumerationsTest, AnItemIsFoundByNameAndStoredByNumber) {
  const auto align = create_instance<IContext_>(kHorizontalAlignFactoryClsid);
  ASSERT_EQ(align->findProp(u"право"), 2);
  const Value right = property(*align, 2);
  // The record holds the type's identifier and the item's number, not its name, so it reads back
  // the same in either language.
  EXPECT_EQ(test::serialized(right), uR"({"#",43f9c095-40e8-441a-8fad-20a45798c71b,2})");
  EXPECT_TRUE(test::value_from_record(test::serialized(right)).equals(right));
  // The number 2 alone is not enough: an item of another enumeration with the same number is a
  // different value.
  EXPECT_FALSE(right.equals(enum_value(kVerticalAlignTypeId, 2)));
}

TEST_F(EnumerationsTest, EachHasItsItemsUnderBothNames) {
  // The count has to be exact, so adding or removing an item means changing its row here.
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
      {{u"ErrorCategory", u"КатегорияОшибки"}, 26},
      {kEnumTextDirection, 2},
      {kTextEncodingTerm, 5},
      {kUUIDVersionTerm, 4},
      {kAllowedSignTerm, 2},
      {kAllowedLengthTerm, 2},
      {kDateFractionsTerm, 3},
      {kRoundModeTerm, 2},
      {kSearchDirectionTerm, 2},
      {kPictureTypeTerm, 3},
  };
  for (const auto& [name, items] : cases) {
    SCOPED_TRACE(testing::PrintToString(WString(name.english)));
    const Type type(name.english);
    EXPECT_EQ(Type(name.russian), type);
    // The way from a name to the items: the type gives its factory through IEnumValType, and the
    // factory's context has one property for each item.
    const auto object = query<IContext_>(query<IEnumValType>(type.getIType())->enumValFactory());
    // A wrong count ends the whole test, since the loop below would otherwise ask for properties
    // that do not exist.
    ASSERT_EQ(object->getNProps(), items);
    for (int32_t i = 0; i < items; ++i) {
      const Value item = property(*object, i);
      EXPECT_EQ(item.type(), type);
      // Writing and reading back has to keep the number, which also covers items whose number
      // differs from their position i.
      EXPECT_EQ(test::value_from_record(test::serialized(item))._getIValue(), item._getIValue()) << i;
    }
  }
}

TEST_F(EnumerationsTest, NumbersAreNotAlwaysPositions) {
  const auto windowMode = create_instance<IContext_>(kMainClientApplicationWindowModeFactoryClsid);
  // This item stands at position 2 but has the number 4, so code that passes a position to
  // enum_value would get something else.
  EXPECT_EQ(windowMode->findProp(u"EmbeddedWorkplace"), 2);
  EXPECT_TRUE(property(*windowMode, 2).equals(enum_value(kMainClientApplicationWindowModeTypeId, 4)));

  // 24 is a gap in the numbers although 26 is in use. A number without an item gives the undefined
  // value instead of an error.
  EXPECT_TRUE(is_undefined_value(enum_value(kErrorCategoryTypeId, 24)));
  EXPECT_EQ(to_string(enum_value(kErrorCategoryTypeId, 26)), u"All errors");
  // Creating a value from the type alone picks no item here; the result is undefined.
  EXPECT_TRUE(is_undefined_value(Value(Type(kDuplexPrintingTypeTypeId).createIValue())));
  EXPECT_EQ(to_string(enum_value(kTextEncodingTypeId, 8)), u"OEM");

  // A stored number without an item is read as undefined too. The picture types have three items,
  // yet 2 is not one of their numbers and 3 is.
  EXPECT_TRUE(is_undefined_value(test::value_from_record(uR"({"#",01269bd2-a912-464a-8f77-62104e5fa0c2,2})")));
  EXPECT_TRUE(test::value_from_record(uR"({"#",01269bd2-a912-464a-8f77-62104e5fa0c2,3})")
                  .equals(enum_value(kPictureTypeTypeId, PictureType::Absolute)));
  // The type and its factory differ on the default: the type creates an undefined value, while the
  // factory names Date.
  EXPECT_TRUE(is_undefined_value(Value(Type(kDateFractionsTypeId).createIValue())));
  const auto fractions = create_instance<IEnumValFactory>(kDateFractionsFactoryClsid);
  EXPECT_TRUE(fractions->getDefaultValue().equals(enum_value(kDateFractionsTypeId, DateFractions::Date)));
  const auto search = create_instance<IContext_>(kSearchDirectionFactoryClsid);
  // Item names are found without regard to case, in English and in Russian alike.
  EXPECT_EQ(search->findProp(u"fromend"), 1);
  EXPECT_EQ(search->findProp(u"СКОНЦА"), 1);
}

TEST_F(EnumerationsTest, ItemsShowInTheUsersLanguage) {
  const Value depth = enum_value(kColorDepthTypeId, 24);
  EXPECT_EQ(to_string(depth), u"24 bits per pixel");
  // The text is chosen when it is asked for, so the value made under the earlier locale now shows
  // in Russian.
  useLocale(u"ru_RU");
  EXPECT_EQ(to_string(depth), u"24 бита на пиксель");

  process().setScriptVariant(kRussian);
  EXPECT_EQ(to_string(enum_value(kTextEncodingTypeId, TextEncoding::System)), u"Системная");
  const auto platforms = create_instance<IContext_>(kPlatformTypeFactoryClsid);
  // The lookup still accepts the English name, in lower case, after the script variant has become
  // Russian.
  EXPECT_EQ(platforms->findProp(u"linux_arm64"), 4);
  // An item may lack a Russian name. The answer is then a null pointer, not an empty string, and
  // callers have to expect it.
  EXPECT_EQ(platforms->getPropName(4, kRussian), nullptr);
}

}  // namespace
}  // namespace vorn
