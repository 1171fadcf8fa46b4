/*
 * Checks the catalogue that describes built-in types to its clients: which types a category lists
 * and in what order, and the names, codes, widths, flags, groups and pictures of their records.
 * Most tests call the provider directly; the first reaches it through the multicaster, as clients
 * do. Listing appends to the caller's records, while a query for one type fills a record in place
 * and leaves some of its fields alone. Pictures come from a separate list object that must be
 * handed in through the setup interface before the records are requested.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/catalogue/builtin_type_catalogue.h>
#include <vorn/collections/array.h>
#include <vorn/collections/structure.h>
#include <vorn/objects/standard_beginning_date.h>
#include <vorn/objects/standard_period.h>
#include <vorn/objects/type_description.h>
#include <vorn/objects/uuid_value.h>
#include <vorn/objects/value_field_info.h>
#include <vorn/objects/value_storage.h>
#include <vorn/presentation/enumerations/text_layout.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/type_catalogue.h>
#include <vorn/scom/instances.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_tree.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type_domain_pattern.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

constexpr GUID kValueListTypeId = "4772b3b4-f4a3-49c0-a1a5-8cb5961511a3"_guid;
// Serves in turn as a category, a type and an interface id that the catalogue does not know.
constexpr GUID kUnknownTypeId = "0d0e0f10-1112-4314-9516-17181a1b1c1d"_guid;

// Has no behaviour of its own. Tests compare its address to tell pictures apart, and also use it
// as an outer object and as an object that is no picture list.
class PictureMark final : public Implements<PictureMark, IUnknown> {};

// Hands out one object per index and notes the indexes asked.
class FakePictureList final : public Implements<FakePictureList, ITypePictureList> {
 public:
  FakePictureList() {
    for (auto& picture : pictures) picture = make<PictureMark>();
  }
  // The index is noted before it is used and is not checked, so it must lie between 0 and 22.
  void getPicture(InterfacePtr<IUnknown>& out, int32_t index) override {
    asked.push_back(index);
    out = pictures[static_cast<size_t>(index)];
  }

  // Index 22, asked for binary data, is the highest the tests expect, hence 23 entries.
  InterfacePtr<IUnknown> pictures[23];
  std::vector<int32_t> asked;
};

class TypeCatalogueProviderTest : public ProcessTest {
 protected:
  // Joins the names with spaces so that one string compares both content and order. A leading
  // record without a name adds nothing to the result.
  static std::string names_of(const halvo::Vector<TypeCatalogueRecord>& records) {
    std::string names;
    for (const TypeCatalogueRecord& record : records) {
      if (!names.empty()) names += ' ';
      names += utf8(record.name);
    }
    return names;
  }

  // Starts from an empty list on each call, because getTypes adds to what is already there.
  halvo::Vector<TypeCatalogueRecord> listed(const GUID& category, int32_t language = kEnglish) {
    halvo::Vector<TypeCatalogueRecord> records;
    provider->getTypes(category, language, records);
    return records;
  }

  // GoogleTest builds a new fixture for each test, so the provider is requested again each time,
  // after the ProcessTest base has been constructed.
  const InterfacePtr<ITypeCatalogue> provider = create_instance<ITypeCatalogue>(kTypeCatalogueClsid);
};

TEST_F(TypeCatalogueProviderTest, ClientsFindItThroughTheMulticaster) {
  // Providers are registered in a category whose id is the IID of the catalogue interface; this is
  // the link between the provider and those who search for it.
  const halvo::Vector<GUID> providers = process().classesOfCategory(ITypeCatalogue::kIid);
  EXPECT_NE(std::ranges::find(providers, kTypeCatalogueClsid), providers.end());

  const auto catalogue = create_instance<ITypeCatalogue>(kTypeCatalogueMulticasterClsid);
  ASSERT_TRUE(catalogue);
  halvo::Vector<TypeCatalogueRecord> records;
  catalogue->getTypes(kGridTypeInfoCategory, kEnglish, records);
  EXPECT_EQ(names_of(records), "ValueTable ValueTree ValueList");
  TypeCatalogueRecord record;
  ASSERT_TRUE(catalogue->getTypeInfo(kStringTypeId, kRussian, record));
  EXPECT_EQ(record.name, u"Строка");
  EXPECT_EQ(record.width, 30U);

  TypeDomainPattern pattern{kStringTypeId};
  pattern.setStringQualifiers(StringQualifiers(100));
  // A string of up to 100 characters would need 100, but the default width stops at 50.
  EXPECT_EQ(catalogue->getDefaultWidth(pattern), 50U);
  EXPECT_TRUE(catalogue->getValueFieldInfo(kStandardPeriodTypeId, 0));

  const auto list = make<FakePictureList>();
  // The list is given to the multicaster, not to a provider, so the picture found below shows that
  // it was passed on.
  query<ITypeCatalogueSetup>(catalogue)->setObject(list.get(), ITypePictureList::kIid);
  // Without this the three grid records would remain in front, and the size check would fail.
  records.clear();
  catalogue->getTypes(kResourceTypeInfoCategory, kEnglish, records);
  ASSERT_EQ(records.size(), 1U);
  EXPECT_EQ(records[0].picture, list->pictures[1]);

  // Both classes can live inside an outer object.
  const auto outer = make<PictureMark>();
  for (const GUID& clsid : {kTypeCatalogueClsid, kTypeCatalogueMulticasterClsid}) {
    InterfacePtr<IUnknown> inner;
    // The inner object is returned through its own IUnknown, which the test must hold to reach the
    // other interfaces of the aggregated class.
    ASSERT_TRUE(process().createAggregated(clsid, outer.get(), inner.put())) << testing::PrintToString(clsid);
    void* setup = nullptr;
    ASSERT_EQ(inner->QueryInterface(ITypeCatalogueSetup::kIid, &setup), S_OK);
    // QueryInterface has already counted a reference for this pointer. Adopting takes it over
    // without counting again, and the reset gives it back while the inner object is still alive.
    InterfacePtr<ITypeCatalogueSetup>::adopt(static_cast<ITypeCatalogueSetup*>(setup)).reset();
  }
}

TEST_F(TypeCatalogueProviderTest, EveryPlaceListsItsBlocksInOrder) {
  // The null GUID asks for the whole catalogue, where Null and TypeDescription appear twice
  // because they belong to two blocks. A category without types gives an empty list, and so does
  // an unknown one.
  const struct {
    GUID category;
    const char* names;
  } cases[] = {
      {kNullGuid,
       "Number String Boolean Date Picture Null TypeDescription Undefined Structure ValueStorage BinaryData Null "
       "FixedArray FixedMap FixedStructure UUID TypeDescription ValueTable ValueTree Border Line Color Font "
       "HorizontalAlign SizeChangeMode VerticalAlign ValueList StandardBeginningDate StandardPeriod Type "
       "StandardBeginningDateVariant StandardPeriodVariant"},
      {kResourceTypeInfoCategory, "Number"},
      {kUserDefinedTypeInfoCategory833, "Number String Boolean Date"},
      {kEDBResourceTypeInfoCategory, "Number String"},
      {kEDBDimensionTableTypeInfoCategory, "Number String Boolean Date BinaryData UUID"},
      {kSessionParamsTypeInfoCategory,
       "Number String Boolean Date ValueStorage BinaryData Null FixedArray FixedMap FixedStructure UUID "
       "TypeDescription"},
      {kUserNonAvailableColumnCategory, "Border Line"},
      {kLogFormNestedPropertiesDisabledTypeInfoCategory, "ValueStorage BinaryData"},
      {kFormSerializableValuesTypeInfoCategory,
       "Number String Boolean Date UUID ValueTable ValueTree ValueList StandardBeginningDate StandardPeriod "
       "StandardBeginningDateVariant StandardPeriodVariant"},
      {kMetadataTypeInfoCategory, ""},
      {kUnknownTypeId, ""},
  };
  for (const auto& [category, names] : cases) {
    EXPECT_EQ(names_of(listed(category)), names) << testing::PrintToString(category);
  }
  EXPECT_EQ(listed(kNullGuid).size(), 32U);

  // The record with code -1 stands for something the caller already had; two calls must add one
  // Number each behind it and leave it in place.
  halvo::Vector<TypeCatalogueRecord> records{{.code = -1}};
  provider->getTypes(kResourceTypeInfoCategory, kEnglish, records);
  provider->getTypes(kResourceTypeInfoCategory, kEnglish, records);
  ASSERT_EQ(records.size(), 3U);
  EXPECT_EQ(records[0].code, -1);
  // The first record has no name, so the joined text begins with the first Number and has no
  // leading space.
  EXPECT_EQ(names_of(records), "Number Number");
}

TEST_F(TypeCatalogueProviderTest, RecordsCarryTheirNamesCodesWidthsFlagsAndGroups) {
  // The indexes used below are places in the full list checked by the previous test, counted from
  // 0: Number is 0, the second Null is 11 and VerticalAlign is 25.
  const auto russian = listed(kNullGuid, kRussian);
  // Stops here if the list is short, as the fixed indexes below would otherwise read past its end.
  ASSERT_EQ(russian.size(), 32U);
  EXPECT_EQ(russian[0].name, u"Число");
  EXPECT_EQ(russian[5].name, u"Null");
  EXPECT_EQ(russian[11].name, u"Null");
  EXPECT_EQ(russian[12].name, u"ФиксированныйМассив");
  EXPECT_EQ(russian[15].name, u"УникальныйИдентификатор");
  EXPECT_EQ(russian[23].name, u"ГоризонтальноеПоложение");
  EXPECT_EQ(russian[23].group, u"Системные перечисления");
  EXPECT_TRUE(russian[0].group.empty());

  const auto english = listed(kNullGuid);
  EXPECT_EQ(english[6].name, u"TypeDescription");
  EXPECT_EQ(english[31].group, u"System enumerations");
  EXPECT_TRUE(english[28].group.empty());

  const struct {
    size_t index;
    GUID type;
    int32_t code;
    uint32_t width;
    bool flag;
  } rows[] = {
      {0, kNumberTypeId, 2, 10, false},
      {3, kDateTypeId, 4, 25, false},
      {5, kNullTypeId, 550, 4, true},
      {9, kValueStorageTypeId, 6, 10, true},
      {12, kFixedArrayTypeId, 95551, 50, false},
      {16, kTypeDescriptionTypeId, 60800, 50, false},
      {21, kOxColorTypeId, 60910, 0, true},
      {29, kTypeTypeId, 11, 0, true},
  };
  for (const auto& row : rows) {
    const TypeCatalogueRecord& record = english[row.index];
    EXPECT_EQ(record.type, row.type) << row.index;
    EXPECT_EQ(record.code, row.code) << row.index;
    EXPECT_EQ(record.width, row.width) << row.index;
    EXPECT_EQ(record.flags[4], row.flag) << row.index;
    // Together with the check above, this shows that no flag other than number 4 is set.
    EXPECT_EQ(std::count(std::begin(record.flags), std::end(record.flags), true), row.flag ? 1 : 0) << row.index;
    // No list has been handed in yet, so even types that have a picture come without one.
    EXPECT_FALSE(record.picture) << row.index;
  }

  // The tree differs from the table in its GUID, name, sub-code and picture alone.
  const auto list = make<FakePictureList>();
  query<ITypeCatalogueSetup>(provider)->setObject(list.get(), ITypePictureList::kIid);
  const auto grid = listed(kGridTypeInfoCategory);
  const TypeCatalogueRecord& table = grid[0];
  const TypeCatalogueRecord& tree = grid[1];
  EXPECT_EQ(table.type, kValueTableTypeId);
  EXPECT_EQ(tree.type, kValueTreeTypeId);
  // Both share code 9, so the sub-code is needed to tell a table from a tree.
  EXPECT_EQ(std::pair(table.code, table.subCode), std::pair(9, 0));
  EXPECT_EQ(std::pair(tree.code, tree.subCode), std::pair(9, 1));
  EXPECT_EQ(table.picture, list->pictures[5]);
  EXPECT_EQ(tree.picture, list->pictures[9]);
  EXPECT_EQ(std::tuple(table.width, table.group), std::tuple(tree.width, tree.group));
  EXPECT_TRUE(std::ranges::equal(table.flags, tree.flags));
}

TEST_F(TypeCatalogueProviderTest, ATypeObjectThatCannotBeMadeLeavesItsNameEmpty) {
  // A type's name comes from an object created by its class. With the class gone the record must
  // still be listed with its id and code, and just the name is lost.
  ASSERT_TRUE(registrar().revokeClass(kUUIDTypeId));
  const auto records = listed(kEDBPropertyTypeInfoCategory);
  // The UUID is the last of six records, so its index depends on this count.
  ASSERT_EQ(records.size(), 6U);
  EXPECT_EQ(records[5].type, kUUIDTypeId);
  EXPECT_TRUE(records[5].name.empty());
  EXPECT_EQ(records[5].code, 7);
}

TEST_F(TypeCatalogueProviderTest, PicturesComeFromTheListThatWasHandedIn) {
  const auto setup = query<ITypeCatalogueSetup>(provider);
  const auto list = make<FakePictureList>();
  // The object is a real picture list, but it is offered under another interface id and so has no
  // effect.
  setup->setObject(list.get(), kUnknownTypeId);
  EXPECT_FALSE(listed(kNullGuid)[0].picture);

  setup->setObject(list.get(), ITypePictureList::kIid);
  const auto records = listed(kUserNonAvailableColumnCategory);
  EXPECT_FALSE(records[0].picture);
  EXPECT_TRUE(list->asked.empty());  // Border and Line have none
  listed(kEDBDimensionTableTypeInfoCategory);
  // The indexes follow the order of the listing: Number 1, String 2, Boolean 4, Date 3, BinaryData
  // 22, UUID 13. The list was still empty before that call, so nothing else is mixed in.
  EXPECT_EQ(list->asked, (std::vector<int32_t>{1, 2, 4, 3, 22, 13}));

  TypeCatalogueRecord binary;
  ASSERT_TRUE(provider->getTypeInfo(kBinaryDataTypeId, kEnglish, binary));
  EXPECT_EQ(binary.picture, list->pictures[22]);

  // A null object under the right id takes the list away again.
  setup->setObject(nullptr, ITypePictureList::kIid);
  EXPECT_FALSE(listed(kResourceTypeInfoCategory)[0].picture);
  // The record still holds the picture from the earlier call, so the query has to clear it and not
  // merely skip it.
  ASSERT_TRUE(provider->getTypeInfo(kBinaryDataTypeId, kEnglish, binary));
  EXPECT_FALSE(binary.picture);
  // The id is right, but the object does not offer the interface, so no picture can be fetched
  // from it.
  setup->setObject(make<PictureMark>().get(), ITypePictureList::kIid);
  EXPECT_FALSE(listed(kResourceTypeInfoCategory)[0].picture);
}

TEST_F(TypeCatalogueProviderTest, AnswersForOneType) {
  // Enumerations register under the IID of the fill check; so may any class.
  registrar().registerCategory(kArrayTypeId, IEmptyCheck::kIid);
  // The three answers are independent. A picture has a mask but no description, and a vertical
  // alignment has neither yet supports the fill check.
  const struct {
    GUID type;
    bool described;
    bool masked;
    bool fillCheck;
  } cases[] = {
      {kNumberTypeId, true, true, true},        {kUndefinedTypeId, true, true, true},
      {kValueStorageTypeId, true, true, false}, {kBinaryDataTypeId, true, true, false},
      {kUUIDTypeId, true, true, false},         {kValueTableTypeId, true, true, true},
      {kValueListTypeId, true, true, true},     {kStandardPeriodTypeId, true, true, true},
      {kPictureTypeId, false, true, false},     {kTypeTypeId, false, true, true},
      {kOxFontTypeId, false, true, false},      {kStructureTypeId, false, false, false},
      {kOxLineTypeId, false, false, false},     {kVerticalAlignTypeId, false, false, true},
      {kArrayTypeId, false, false, true},       {kUnknownTypeId, false, false, false},
  };
  for (const auto& [type, described, masked, fillCheck] : cases) {
    // The code -7 shows whether the record was written: a refused query must leave it as it was.
    TypeCatalogueRecord record{.code = -7};
    EXPECT_EQ(provider->getTypeInfo(type, kEnglish, record), described) << testing::PrintToString(type);
    EXPECT_EQ(record.code != -7, described) << testing::PrintToString(type);
    // Starts at 9, a value no answer gives, so a refused query can be seen to leave it alone.
    // Types with a mask report 3.
    uint32_t mask = 9;
    EXPECT_EQ(provider->getTypeMask(type, mask), masked) << testing::PrintToString(type);
    EXPECT_EQ(mask, masked ? 3U : 9U) << testing::PrintToString(type);
    bool fills = false;
    EXPECT_EQ(provider->supportsFillCheck(type, fills), fillCheck) << testing::PrintToString(type);
    EXPECT_EQ(fills, fillCheck) << testing::PrintToString(type);
  }

  // The table above expects no fill check for this type. The same provider must now say yes, so an
  // earlier answer may not be remembered.
  registrar().registerCategory(kValueStorageTypeId, IEmptyCheck::kIid);
  bool fills = false;
  EXPECT_TRUE(provider->supportsFillCheck(kValueStorageTypeId, fills) && fills);

  // The beginning date has field information at index 1, while a number has none even at index 0.
  EXPECT_TRUE(provider->getValueFieldInfo(kStandardBeginningDateTypeId, 1));
  EXPECT_FALSE(provider->getValueFieldInfo(kNumberTypeId, 0));
  EXPECT_FALSE(provider->reservedQuery(nullptr, nullptr));
  EXPECT_FALSE(provider->reservedObject(nullptr));
  EXPECT_FALSE(provider->reservedCheck(nullptr, nullptr, nullptr));
}

TEST_F(TypeCatalogueProviderTest, TypeInfoSetsTheWidthOfTheFourPrimitivesAlone) {
  // Fills the fields that a query might overwrite with recognisable values, so each check below
  // can tell what was replaced from what was kept.
  const auto given = [] { return TypeCatalogueRecord{.width = 77, .flags = {true, true}, .group = u"given"}; };

  TypeCatalogueRecord date = given();
  ASSERT_TRUE(provider->getTypeInfo(kDateTypeId, kRussian, date));
  EXPECT_EQ(date.name, u"Дата");
  EXPECT_EQ(date.width, 25U);
  EXPECT_TRUE(date.group.empty());
  // Only the first and the table's flag are the provider's; the others stay as the caller set them.
  EXPECT_EQ(std::tuple(date.flags[0], date.flags[1], date.flags[4]), std::tuple(false, true, false));

  TypeCatalogueRecord period = given();
  // Unlike the date, the period keeps the caller's width of 77, but its group is cleared all the
  // same.
  ASSERT_TRUE(provider->getTypeInfo(kStandardPeriodTypeId, kEnglish, period));
  EXPECT_EQ(period.name, u"StandardPeriod");
  EXPECT_EQ(std::tuple(period.code, period.width, period.flags[0], period.flags[4]),
            std::tuple(60940, 77U, false, true));
  EXPECT_TRUE(period.group.empty());

  // The others keep the width and the group that the record had.
  TypeCatalogueRecord null = given();
  ASSERT_TRUE(provider->getTypeInfo(kNullTypeId, kRussian, null));
  EXPECT_EQ(null.name, u"Null");
  EXPECT_EQ(std::tuple(null.code, null.width, null.group), std::tuple(550, 77U, WString(u"given")));
  EXPECT_EQ(std::tuple(null.flags[0], null.flags[1], null.flags[4]), std::tuple(false, true, true));

  TypeCatalogueRecord description;
  ASSERT_TRUE(provider->getTypeInfo(kTypeDescriptionTypeId, kRussian, description));
  EXPECT_EQ(description.name, u"ОписаниеТипов");
  // The full list gives this type a width of 50, but a query for the single type does not set it,
  // so the record keeps its initial 0.
  EXPECT_EQ(description.width, 0U);
}

TEST_F(TypeCatalogueProviderTest, DefaultWidthIsTheWidestTypeUpToFifty) {
  const auto number = [](uint32_t length, uint32_t precision, bool positive) {
    TypeDomainPattern pattern{kNumberTypeId};
    pattern.setNumericQualifiers(NumericQualifiers(length, precision, positive));
    return pattern;
  };
  const auto with_date = [](int32_t fractions) {
    TypeDomainPattern pattern{kDateTypeId};
    pattern.setDateQualifiers(DateQualifiers(fractions));
    return pattern;
  };
  // The number alone needs 13 and the string 100, so the widest part is taken and then cut to 50.
  TypeDomainPattern mixed = number(10, 2, false);
  mixed.addType(kStringTypeId);
  mixed.setStringQualifiers(StringQualifiers(100));
  // The binary length of 16 exceeds the 10 of a Boolean and becomes the width.
  TypeDomainPattern binary{kBinaryDataTypeId, kBooleanTypeId};
  binary.setBinaryQualifiers(BinaryQualifiers(16));
  // The string length of 40 must not count, since the pattern contains no string type. Neither of
  // its two types has a default width, so the result is 0.
  TypeDomainPattern unsized{kValueTableTypeId, kUUIDTypeId};
  unsized.setStringQualifiers(StringQualifiers(40));

  // A positive whole number takes just its length, 5, while a signed one of length 10 with 2
  // decimals takes 13. A date takes 10, a time 8 and both together 20. An empty pattern gives 0.
  const struct {
    TypeDomainPattern pattern;
    uint32_t width;
  } cases[] = {
      {number(10, 2, false), 13},
      {number(5, 0, true), 5},
      {mixed, 50},
      {with_date(DateQualifiers::kDate), 10},
      {with_date(DateQualifiers::kTime), 8},
      {with_date(DateQualifiers::kDateTime), 20},
      {binary, 16},
      {TypeDomainPattern{kBooleanTypeId}, 10},
      {unsized, 0},
      {TypeDomainPattern(), 0},
  };
  for (const auto& [pattern, width] : cases) EXPECT_EQ(provider->getDefaultWidth(pattern), width) << width;
}

}  // namespace
}  // namespace vorn::test
