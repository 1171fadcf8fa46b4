#include <atomic>
#include <thread>
#include <vector>

#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/functions/enumerations/text_encoding.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/objects/fixed_collection.h>
#include <vorn/scom/compatibility.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumeration.h>
#include <vorn/values/type_domain_pattern.h>

#include "global_context_fixture.h"

namespace vorn {
namespace {

class GlobalDefinitionTest : public test::GlobalContextTest {
 protected:
  /// The definition, made when it is first asked for, with the names of the version then in force.
  InterfacePtr<IContextDef> definition(int32_t version = kDefaultCompatibilityVersion) {
    set_compatibility_version(process(), version);
    return create_instance<IContextDef>(kGlobalContextDefClsid);
  }
};

TEST_F(GlobalDefinitionTest, CountsTheMembersOfTheCompatibilityVersion) {
  const auto def = definition(80305);
  EXPECT_EQ(def->getNProps(), 37);
  EXPECT_EQ(def->getNMethods(), 5);
  EXPECT_EQ(WString(def->getMethodName(8, 0)), u"StrStartWith");
  EXPECT_EQ(def->getMethodName(8, 2), nullptr);
  EXPECT_EQ(def->findProp(u"SearchDirection"), kNoMember);

  set_compatibility_version(process(), 80306);
  EXPECT_EQ(def->getNProps(), 38);
  EXPECT_EQ(def->getNMethods(), 12);
  // Lookup keeps the names of the moment the tables were built.
  EXPECT_EQ(def->findMethod(u"StrFind"), kNoMember);
  query<IContextDefCacheReset>(def)->resetNameCaches();
  EXPECT_EQ(def->findMethod(u"StrFind"), 5);
  EXPECT_EQ(def->findMethod(u"strstartswith"), kNoMember);

  set_compatibility_version(process(), 80311);
  EXPECT_EQ(WString(def->getMethodName(8, 0)), u"StrStartsWith");
  EXPECT_EQ(WString(def->getMethodName(8, 2)), u"StrStartWith");
  query<IContextDefCacheReset>(def)->resetNameCaches();
  EXPECT_EQ(def->findMethod(u"strstartswith"), 8);
  EXPECT_EQ(def->findMethod(u"StrStartWith"), 8);
}

TEST_F(GlobalDefinitionTest, FindsNamesInEitherLanguage) {
  const auto def = definition();
  EXPECT_EQ(def->findMethod(u"стрнайти"), 5);
  EXPECT_EQ(def->findMethod(u"ЗАПОЛНИТЬЗНАЧЕНИЯСВОЙСТВ"), 0);
  EXPECT_EQ(def->findProp(u"кодировкатекста"), 11);
  EXPECT_EQ(def->findProp(u"WebЦвета"), 17);
  EXPECT_EQ(def->findProp(u"NoSuchThing"), kNoMember);
  EXPECT_EQ(WString(def->getPropName(37, 1)), u"НаправлениеПоиска");
  EXPECT_EQ(def->getPropName(38, 0), nullptr);
  EXPECT_EQ(def->getPropName(0, 2), nullptr);
  EXPECT_EQ(def->getMethodName(-1, 0), nullptr);
  EXPECT_TRUE(def->isPropReadable(5) && !def->isPropWritable(5));
}

TEST_F(GlobalDefinitionTest, DescribesParametersAndDefaults) {
  const auto def = definition();
  EXPECT_FALSE(def->hasRetVal(0));
  EXPECT_TRUE(def->hasRetVal(1) && def->hasRetVal(11));
  EXPECT_FALSE(def->hasRetVal(12) || def->hasRetVal(-1));
  EXPECT_EQ(def->getNParams(6), 11);
  EXPECT_EQ(def->getNParams(-3), 0);

  Value given;
  EXPECT_TRUE(def->getParamDefValue(5, 4, &given));
  EXPECT_EQ(given, Value(1));
  EXPECT_TRUE(def->getParamDefValue(5, 2, &given));
  EXPECT_EQ(given, enum_value(kSearchDirectionTypeId, 0));
  EXPECT_FALSE(def->getParamDefValue(6, 0, &given));
  EXPECT_TRUE(def->getParamDefValue(10, 2, nullptr));
  EXPECT_TRUE(def->getParamDefValue(11, 1, &given));
  EXPECT_EQ(given, Value(u""));

  const auto described = query<IContextDefExt>(def);
  EXPECT_EQ(described->getMethodParamInfos(4, 0, nullptr), 1);
  ContextVariantInfo info;
  EXPECT_EQ(described->getMethodParamInfos(4, 0, &info), 0);
  ASSERT_EQ(info.params.size(), 2U);
  EXPECT_EQ(info.params[1].russianName, u"Подстрока");
  EXPECT_EQ(info.params[1].types, (TypeDomainPattern{kStringTypeId, kArrayTypeId}));
  EXPECT_EQ(described->getMethodParamInfos(12, 0, &info), kNoVariant);
  EXPECT_EQ(described->getMethodParamInfos(-1, 0, &info), kNoVariant);

  info.clear();
  EXPECT_EQ(described->getMethodParamInfos(6, 0, &info), 0);
  ASSERT_EQ(info.params.size(), 2U);
  EXPECT_TRUE(info.params[0].required && !info.params[1].required);

  ContextValueInfo value;
  described->getPropInfo(11, value);
  EXPECT_EQ(value.englishName, u"TextEncoding");
  EXPECT_EQ(value.types, TypeDomainPattern(kTextEncodingFactoryTypeId));
  described->getMethodReturnInfo(1, value);
  EXPECT_TRUE(value.noType);
  described->getMethodReturnInfo(10, value);
  EXPECT_EQ(value.types, TypeDomainPattern(kArrayTypeId));
  TypeDomainPattern items;
  EXPECT_TRUE(described->isPropDefaultTypeProvider(11, items));
  EXPECT_EQ(items, TypeDomainPattern(kTextEncodingTypeId));
  EXPECT_FALSE(described->isPropDefaultTypeProvider(9, items));
}

TEST_F(GlobalDefinitionTest, PropertiesHandOutTheObjectsOfTheirClasses) {
  set_compatibility_version(process(), 80305);
  Value first;
  Value second;
  ASSERT_TRUE(context().getPropVal(37, first));
  EXPECT_EQ(first, Value(create_value_object(kSearchDirectionFactoryClsid)));
  ASSERT_TRUE(context().getPropVal(9, first) && context().getPropVal(9, second));
  EXPECT_EQ(first.type().getCLSID(), kCharsTypeId);
  EXPECT_EQ(first._getIValue(), second._getIValue());
  ASSERT_TRUE(context().getPropVal(11, first) && context().getPropVal(11, second));
  EXPECT_EQ(first._getIValue(), second._getIValue());
  ASSERT_TRUE(context().getPropVal(10, first) && context().getPropVal(10, second));
  EXPECT_EQ(first.type().getCLSID(), "7ee45c6e-2b87-4cd0-bf41-b561a0bf6556"_guid);  // SortDirection
  EXPECT_EQ(first._getIValue(), second._getIValue());
  // Where the class can't be made, as on a thread without a process, the property reads Undefined.
  bool read = false;
  std::thread([&] { read = context().getPropVal(10, first); }).join();
  EXPECT_TRUE(read);
  EXPECT_TRUE(is_undefined_value(first));
  EXPECT_FALSE(context().getPropVal(38, first));
  EXPECT_FALSE(context().getPropVal(-1, first));
  EXPECT_FALSE(context().setPropVal(11, first));
}

TEST_F(GlobalDefinitionTest, UnknownMethodsDoNothing) {
  Value result(u"kept");
  test::ArgumentList args;
  EXPECT_TRUE(context().call(12, &result, args));
  EXPECT_TRUE(context().call(-1, &result, args));
  EXPECT_EQ(result, Value(u"kept"));
}

TEST_F(GlobalDefinitionTest, FunctionsCalledAsProceduresStillRun) {
  test::ArgumentList args{u"abc", u""};
  EXPECT_THROW(context().call(9, nullptr, args), ContextException);
}

TEST_F(GlobalDefinitionTest, LookupsGoOnWhileTheTablesAreRebuilt) {
  const auto def = definition();
  const auto reset = query<IContextDefCacheReset>(def);
  constexpr int kThreads = 8;
  constexpr int kRounds = 500;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, rebuilds = t % 2 == 0] {
      for (int round = 0; round < kRounds; ++round) {
        if (rebuilds) reset->resetNameCaches();
        if (def->findMethod(u"стрнайти") != 5 || def->findProp(u"Символы") != 9) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vorn
