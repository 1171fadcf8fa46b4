#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/enumerator.h>

#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/script.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

enum class Size { Small = 1, Large = 4 };

constexpr EnumerationTable kSize{
    .name = {u"Size", u"Размер"},
    .id = "5c7a0003-0000-4000-8000-000000000001"_guid,
    .factoryTypeId = "5c7a0003-0000-4000-8000-000000000002"_guid,
    .factoryId = "5c7a0003-0000-4000-8000-000000000003"_guid,
    .items = {{Size::Large, {u"Large", u"Большой"}, "a key without a text"},
              {Size::Small, {u"Small"}},
              {.number = Size::Large, .name = {u"Big"}, .deprecated = true}},
};

constexpr EnumerationTable kSign{
    .name = {u"Sign"},
    .id = "5c7a0003-0000-4000-8000-000000000004"_guid,
    .factoryTypeId = "5c7a0003-0000-4000-8000-000000000005"_guid,
    .factoryId = "5c7a0003-0000-4000-8000-000000000006"_guid,
    .items = {{1, {u"Plus"}}, {0, {u"None"}}, {-1, {u"Minus"}}},
};

const EnumerationClass kClasses[] = {kSize, kSign};

class EnumerationTest : public ProcessTest {
 protected:
  const Value sizes = create_value_object(kSize.factoryId);
};

TEST_F(EnumerationTest, ItemsAreReadOnlyPropertiesInTheirOrder) {
  const auto context = query_context(sizes.getIValue());
  EXPECT_EQ(context->findProp(u"большой"), 0);
  EXPECT_EQ(context->getPropName(1, kRussian), nullptr);
  EXPECT_EQ(context->getPropName(3, kEnglish), nullptr);
  EXPECT_EQ(context->findMethod(u"Large"), kNoMember);
  EXPECT_FALSE(context->isPropWritable(0));
  EXPECT_EQ(get_enum(get_property(sizes, u"small"), kSize.id), 1);

  std::vector<WString> texts;
  for (const Value& item : items_of(sizes)) texts.push_back(to_string(item));
  EXPECT_THAT(texts, ElementsAre(u"Large", u"Small", u"Big"));
}

TEST_F(EnumerationTest, NumberLeadsToTheFirstItemThatHasIt) {
  EXPECT_EQ(to_string(enum_value(kSize.id, Size::Large)), u"Large");
  EXPECT_EQ(to_string(enum_value(kSign.id, -1)), u"Minus");
  EXPECT_TRUE(is_undefined_value(enum_value(kSize.id, 2)));
  EXPECT_TRUE(is_undefined_value(enum_value(kNumberTypeId, 1)));

  EXPECT_EQ(Type(u"Размер").createIValue(), create_undefined_value());
  EXPECT_EQ(to_string(Value(Type(u"Sign").createIValue())), u"None");
  EXPECT_EQ(to_string(create_instance<IEnumValFactory>(kSize.factoryId)->getDefaultValue()), u"Large");
  EXPECT_EQ(to_string(create_instance<IEnumValFactory>(kSign.factoryId)->getDefaultValue()), u"None");
  EXPECT_FALSE(Type(kSign.id).hasCtor(0));
}

TEST_F(EnumerationTest, ValuesAreEqualByNumberWithinOneEnumeration) {
  const Value large = get_property(sizes, u"Large");
  EXPECT_TRUE(large.equals(get_property(sizes, u"Big")));
  EXPECT_EQ(large.hashCode(), 4);
  EXPECT_FALSE(large.equals(get_property(sizes, u"Small")));
  EXPECT_FALSE(enum_value(kSize.id, 1).equals(enum_value(kSign.id, 1)));
  EXPECT_FALSE(large.equals(Value(4)));
  EXPECT_FALSE(large.getIValue()->isEqual(nullptr));
}

TEST_F(EnumerationTest, TextFollowsTheScriptLanguage) {
  process().setScriptVariant(kRussian);
  EXPECT_EQ(to_string(enum_value(kSize.id, Size::Large)), u"Большой");
  EXPECT_EQ(to_string(enum_value(kSize.id, Size::Small)), u"Small");
  EXPECT_EQ(to_string(sizes), u"ПеречислениеРазмер");
  EXPECT_EQ(to_string(Value(create_value_object(kSign.factoryId))), u"ПеречислениеSign");
  process().setScriptVariant(2);
  EXPECT_EQ(to_string(enum_value(kSize.id, Size::Large)), u"");
}

TEST_F(EnumerationTest, ValueIsStoredAsItsNumber) {
  const auto read = [](std::u16string_view record) {
    Value value = true;
    read_text(record, [&](IInPersistenceStorage* storage) { Value::deserialize(storage, value); });
    return value;
  };
  const Value minus = enum_value(kSign.id, -1);
  const WString record = serialized(minus);
  EXPECT_EQ(record, u"{\"#\",5c7a0003-0000-4000-8000-000000000004,-1}");
  EXPECT_TRUE(read(record).equals(minus));
  EXPECT_TRUE(is_undefined_value(read(u"{\"#\",5c7a0003-0000-4000-8000-000000000004,7}")));
  EXPECT_THROW(read(u"{\"#\",5c7a0003-0000-4000-8000-000000000004,{}}"), ListStreamException);
}

TEST_F(EnumerationTest, EnumeratorRefusesToSkipToTheEnd) {
  InterfacePtr<IEnumValue> enumerator;
  InterfacePtr<IEnumValue> clone;
  query<IEnumValueSource>(sizes.getIValue())->createEnumerator(enumerator.put());
  EXPECT_TRUE(enumerator->skip(1));
  EXPECT_FALSE(enumerator->skip(2));
  EXPECT_FALSE(enumerator->skip(0xFFFF'FFFF));
  enumerator->clone(clone.put());
  enumerator->reset();

  Value item;
  EXPECT_TRUE(clone->next(item) && to_string(item) == u"Small");
  EXPECT_TRUE(enumerator->next(item) && to_string(item) == u"Large");
}

TEST_F(EnumerationTest, TypeOfTheObjectDescribesTheItems) {
  const Type type = sizes.type();
  EXPECT_EQ(type.getCLSID(), kSize.factoryTypeId);
  EXPECT_EQ(type.createIValue(), sizes.getIValue());
  EXPECT_EQ(query<IContextDef>(type.getIType())->findProp(u"Big"), 2);
  EXPECT_TRUE(registrar().implementsCategory(kSize.id, kEnumerationCategory));
  EXPECT_FALSE(registrar().implementsCategory(kSize.factoryTypeId, kEnumerationCategory));

  const auto extension = query<IContextDefExt>(type.getIType());
  ContextValueInfo info;
  extension->getPropInfo(1, info);
  EXPECT_TRUE(info.englishName == u"Small" && info.russianName.empty() && info.noType);
  EXPECT_TRUE(extension->getPropCatagory(2, IContextDefExt::Category::Deprecated));
  EXPECT_FALSE(extension->getPropCatagory(0, IContextDefExt::Category::Deprecated));
  EXPECT_FALSE(extension->getPropCatagory(3, IContextDefExt::Category::Deprecated));
  EXPECT_EQ(extension->getCtrParamInfos(0, nullptr), 0);
  EXPECT_EQ(query<IContextDefExt>(sizes.getIValue())->getCtrParamInfos(0, nullptr), kNoVariant);
}

TEST(EnumerationLifetimeTest, ItemMayOutliveItsProcess) {
  Value kept;
  {
    const TestProcess first;
    kept = enum_value(kSize.id, Size::Large);
  }
  const TestProcess second;
  const Value small = enum_value(kSize.id, Size::Small);
  EXPECT_EQ(to_string(small), u"Small");
  EXPECT_EQ(small.getIValue()->getIType(), Type(kSize.id).getIType());
  kept = small;
}

}  // namespace
}  // namespace vorn::test
