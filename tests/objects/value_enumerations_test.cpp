/*
 * Checks enumeration types by the number of their items, their names in two languages, and the way
 * stored numbers and words are turned into items. Each item can be reached by number or by name,
 * and a number without an item gives an undefined value instead of an error.
 */
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/scom/instances.h>

#include "support/enumerations.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

using ValueEnumerationsTest = ProcessTest;

TEST_F(ValueEnumerationsTest, EachHasItsItemsUnderBothNames) {
  const std::pair<Term, int32_t> cases[] = {
      {kUUIDVersionTerm, 4}, {kAllowedSignTerm, 2},     {kAllowedLengthTerm, 2}, {kDateFractionsTerm, 3},
      {kRoundModeTerm, 2},   {kSearchDirectionTerm, 2}, {kPictureTypeTerm, 3},
  };
  for (const auto& [name, items] : cases) expect_enumeration(name, items);
}

TEST_F(ValueEnumerationsTest, NumbersWithoutAnItemReadAsUndefined) {
  // The stored number 2 has no item, while 3 is Absolute. The numbers of this enumeration have a
  // gap, so they can't be used as positions.
  EXPECT_TRUE(is_undefined_value(value_from_record(uR"({"#",01269bd2-a912-464a-8f77-62104e5fa0c2,2})")));
  EXPECT_TRUE(value_from_record(uR"({"#",01269bd2-a912-464a-8f77-62104e5fa0c2,3})")
                  .equals(enum_value(kPictureTypeTypeId, PictureType::Absolute)));
  // An instance made by the type is undefined, whereas the factory's default value is the item
  // Date. The two ways of asking for a default are not interchangeable.
  EXPECT_TRUE(is_undefined_value(Value(Type(kDateFractionsTypeId).createIValue())));
  const auto fractions = create_instance<IEnumValFactory>(kDateFractionsFactoryClsid);
  EXPECT_TRUE(fractions->getDefaultValue().equals(enum_value(kDateFractionsTypeId, DateFractions::Date)));
}

TEST_F(ValueEnumerationsTest, WordsAreFoundInEitherLanguageAndCase) {
  const auto search = create_instance<IContext_>(kSearchDirectionFactoryClsid);
  // Both spellings lead to the same index, whatever the language or case of the letters.
  EXPECT_EQ(search->findProp(u"fromend"), 1);
  EXPECT_EQ(search->findProp(u"СКОНЦА"), 1);
  EXPECT_EQ(to_string(enum_value(kSearchDirectionTypeId, SearchDirection::FromEnd)), u"From the end");
}

}  // namespace
}  // namespace vorn::test
