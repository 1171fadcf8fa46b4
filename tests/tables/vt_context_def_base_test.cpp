#include <string_view>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/collections/array.h>
#include <vorn/script/context_bases.h>
#include <vorn/tables/vt_context_def_base.h>
#include <vorn/values/primitives.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

class TreeRowsDef final : public VTContextDefBase {
 public:
  bool isTree() override { return true; }
};

constexpr int32_t kFind = 7;
constexpr int32_t kFindRows = 8;
constexpr int32_t kTotal = 9;
constexpr int32_t kSort = 10;

class RowCollectionDefTest : public ProcessTest {
 protected:
  VTContextDefBase table;
  TreeRowsDef tree;
};

TEST_F(RowCollectionDefTest, TreeRowsTakeAParameterMoreWhereSubordinateRowsCount) {
  const struct {
    int32_t method;
    int32_t table;
    int32_t tree;
  } cases[] = {{0, 0, 0}, {6, 2, 2}, {kFind, 2, 3}, {kFindRows, 1, 2}, {kTotal, 1, 2}, {kSort, 2, 3}, {14, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(table.IContextDef_getNParams(c.method), c.table) << c.method;
    EXPECT_EQ(tree.IContextDef_getNParams(c.method), c.tree) << c.method;
  }
  EXPECT_EQ(table.IContextDef_getNMethods(), 14);
}

TEST_F(RowCollectionDefTest, MethodsAreNamedInBothLanguages) {
  EXPECT_EQ(std::u16string_view(table.IContextDef_getMethodName(kFindRows, 0)), u"FindRows");
  EXPECT_EQ(std::u16string_view(table.IContextDef_getMethodName(13, 1)), u"Получить");
  EXPECT_EQ(table.IContextDef_getMethodName(14, 0), nullptr);
  EXPECT_EQ(table.IContextDef_getMethodName(0, 2), nullptr);
  EXPECT_EQ(table.IContextDef_getMethodName(-1, 0), nullptr);
  EXPECT_TRUE(table.IContextDef_hasRetVal(12));
  EXPECT_FALSE(table.IContextDef_hasRetVal(4));
  EXPECT_FALSE(table.IContextDef_hasRetVal(14));
}

TEST_F(RowCollectionDefTest, DefaultsDependOnWhetherTheRowsAreATree) {
  const struct {
    const VTContextDefBase* definition;
    int32_t method;
    int32_t param;
    bool has;
    Value expected;
  } cases[] = {
      {&table, kFind, 0, false, Value(7)},       {&table, kFind, 1, true, Value(u"")},
      {&table, kFind, 2, false, Value(7)},       {&tree, kFind, 2, true, Value(false)},
      {&table, kSort, 1, true, Value()},         {&tree, kSort, 1, true, Value(false)},
      {&tree, kSort, 2, true, Value()},          {&table, kTotal, 1, false, Value(7)},
      {&tree, kFindRows, 1, true, Value(false)}, {&table, 3, 0, false, Value(7)},
      {&table, 99, 0, false, Value(7)},
  };
  for (const auto& c : cases) {
    Value out(7);
    auto& definition = const_cast<VTContextDefBase&>(*c.definition);
    EXPECT_EQ(definition.IContextDef_getParamDefValue(c.method, c.param, &out), c.has) << c.method << c.param;
    EXPECT_TRUE(out.equals(c.expected)) << c.method << " " << c.param;
  }
  EXPECT_TRUE(table.IContextDef_getParamDefValue(kFind, 1, nullptr));
}

TEST_F(RowCollectionDefTest, ResultTypesAreGivenForNumbersAndArrays) {
  const TypeDomainPattern kept{kBooleanTypeId};
  const struct {
    int32_t method;
    const TypeDomainPattern expected;
    bool noType;
  } cases[] = {
      {0, TypeDomainPattern(kNumberTypeId), false},
      {kTotal, TypeDomainPattern(kNumberTypeId), false},
      {kFindRows, TypeDomainPattern(kArrayTypeId), false},
      {12, TypeDomainPattern(kArrayTypeId), false},
      {4, kept, true},
      {2, kept, true},
      {14, kept, true},
  };
  for (const auto& c : cases) {
    ContextValueInfo info;
    info.types = kept;
    table.IContextDefExt_getMethodReturnInfo(c.method, info);
    EXPECT_TRUE(info.types == c.expected) << c.method;
    EXPECT_EQ(info.noType, c.noType) << c.method;
  }
}

TEST_F(RowCollectionDefTest, APropertyIsDescribedByItsNamesAndTypes) {
  struct Columns final : ImplementsOwned<Columns, ContextDefVorn> {
    const char16_t* getPropName(int32_t prop, int32_t alias) override {
      return prop == 0 && alias == 0 ? u"Columns" : nullptr;
    }
    int32_t findProp(std::u16string_view) override { return kNoMember; }
    int32_t findMethod(std::u16string_view) override { return kNoMember; }
  } definition;
  const TypeDomainPattern types{kArrayTypeId};
  ContextValueInfo info;
  info.russianName = WString(u"stale");
  VTContextDefBase::describeProperty(definition, 0, &types, info);
  EXPECT_EQ(info.englishName, u"Columns");
  EXPECT_EQ(info.russianName, u"");
  EXPECT_TRUE(info.types == types);
  EXPECT_FALSE(info.noType);
  VTContextDefBase::describeProperty(definition, 0, nullptr, info);
  EXPECT_TRUE(info.noType);
}

}  // namespace
}  // namespace vorn::test
