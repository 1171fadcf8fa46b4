/*
 * Checks the key enumeration as a script meets it: its order, its names in two languages, lookup
 * and the enumerator. Position and code are separate numbers here: property names go by position,
 * while getValue goes by code, and most cases depend on that difference.
 */
#include <vorn/presentation/enumerations/key.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/enumerator.h>

#include "support/enumerations.h"
#include "support/process_test.h"
#include "support/script.h"

namespace vorn {
namespace {

using KeyTest = test::ProcessTest;

InterfacePtr<IEnumValFactory> keys() { return create_instance<IEnumValFactory>(kKeyFactoryClsid); }

int32_t code_of(const Value& item) { return get_enum(item, kKeyTypeId); }

TEST_F(KeyTest, ForEachYieldsTheKeysInTheirOrder) {
  test::expect_enumeration(kKeyTerm, 67);
  const std::vector<Value> items = test::items_of(Value(query<IValue>(keys())));
  ASSERT_EQ(items.size(), 67U);
  std::vector<int32_t> codes;
  for (const Value& item : items) codes.push_back(code_of(item));
  const std::vector<int32_t> some{0, 8, 32, 48, 57, 65, 90, 96, 105, 106, 107, 109, 110, 111, 112, 123, 3};
  const size_t at[] = {0, 1, 2, 3, 12, 13, 38, 39, 48, 49, 50, 51, 52, 53, 54, 65, 66};
  // The pairs mark the ends of runs of codes: 48 to 57 lie at positions 3 to 12, and 65 to 90 at
  // 13 to 38. Code 3 comes last, at 66, so the order isn't numeric throughout.
  for (size_t i = 0; i < std::size(at); ++i) EXPECT_EQ(codes[at[i]], some[i]) << at[i];
  EXPECT_EQ(to_string(items.front()), u"None");
  EXPECT_EQ(to_string(items.back()), u"Break");
}

TEST_F(KeyTest, NamesAreEnglishInBothLanguagesButNone) {
  const auto object = query<IContext_>(keys());
  EXPECT_EQ(std::u16string_view(object->getPropName(0, kRussian)), u"Нет");
  EXPECT_EQ(std::u16string_view(object->getPropName(4, kRussian)), u"_1");
  EXPECT_EQ(std::u16string_view(object->getPropName(66, kRussian)), u"Break");
  EXPECT_EQ(object->findProp(u"NumDivide"), 53);
  EXPECT_EQ(object->findProp(u"Нет"), 0);
  EXPECT_EQ(object->getPropName(67, kEnglish), nullptr);
}

TEST_F(KeyTest, AnItemIsFoundByItsCode) {
  const auto factory = keys();
  // Position 3 holds code 48, so getting 3 back shows that the argument is a code.
  EXPECT_EQ(code_of(factory->getValue(3)), 3);
  EXPECT_EQ(code_of(factory->getValue(0)), 0);
  EXPECT_EQ(code_of(factory->getValue(120)), 120);
  // These codes fall into gaps or just past a run, as 108 does between 107 and 109; they give
  // Undefined, not an error.
  for (const int32_t missing : {13, 9, 27, 37, 108, 124, -1}) {
    EXPECT_TRUE(is_undefined_value(factory->getValue(missing))) << missing;
  }
  EXPECT_TRUE(factory->getDefaultValue().equals(factory->getValue(0)));
  EXPECT_TRUE(enum_value(kKeyTypeId, 65).equals(test::get_property(Value(query<IValue>(factory)), u"A")));
}

TEST_F(KeyTest, TheEnumeratorSkipsAndClones) {
  InterfacePtr<IEnumValue> walk;
  query<IEnumValueSource>(keys())->createEnumerator(walk.put());
  Value item;
  // A skip past the end is refused without moving: the skip of 66 after it still starts at the
  // first item and leaves exactly one.
  EXPECT_FALSE(walk->skip(67));
  ASSERT_TRUE(walk->skip(66));
  ASSERT_TRUE(walk->next(item));
  EXPECT_EQ(code_of(item), 3);
  EXPECT_FALSE(walk->next(item));

  ASSERT_TRUE(walk->reset());
  ASSERT_TRUE(walk->next(item) && walk->next(item));
  InterfacePtr<IEnumValue> copy;
  ASSERT_TRUE(walk->clone(copy.put()));
  ASSERT_TRUE(copy->next(item));
  EXPECT_EQ(code_of(item), 32);
  // The clone took over position 2 and moved on alone, so the original still yields the third
  // item, 32.
  ASSERT_TRUE(walk->next(item));
  EXPECT_EQ(code_of(item), 32);
}

}  // namespace
}  // namespace vorn
