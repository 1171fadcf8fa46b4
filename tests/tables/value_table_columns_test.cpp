#include <vector>

#include <gtest/gtest.h>

#include <vorn/scom/compatibility.h>
#include <vorn/tables/value_table_vorn.h>

#include "support/process_test.h"
#include "support/type_patterns.h"

namespace vorn::test {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

class ColumnsTest : public ProcessTest {
 protected:
  SharedPtr<ValueTableVorn> table{new ValueTableVorn(4)};
};

TEST_F(ColumnsTest, MissingCellsAreFilledFromTheirColumnsWhenRead) {
  const int32_t number = table->addColumn(-1, pattern_of(uR"({"N",5,2,0})")).id();
  const int32_t any = table->addColumn(-1).id();
  const int32_t fixed = table->addColumn(-1, pattern_of(uR"({"S",3,0})")).id();
  ValueTableLine* line = table->add().line();
  EXPECT_EQ(line->storedCount(), 0u);
  EXPECT_TRUE(line->get(any).equals(Value()));
  EXPECT_EQ(line->storedCount(), 2u);
  EXPECT_TRUE(line->get(number).equals(0));
  EXPECT_TRUE(line->get(fixed).equals(u"   "));
  EXPECT_TRUE(line->get(77).equals(Value()));
  line->set(77, Value(1));
  EXPECT_EQ(line->storedCount(), 3u);

  set_compatibility_version(process(), 80214);
  EXPECT_TRUE(table->add().line()->get(fixed).equals(u""));
}

TEST_F(ColumnsTest, WritingConvertsIntoATypedColumn) {
  table->addColumn(-1, pattern_of(uR"({"N",5,2,0})"));
  table->addColumn(-1);
  ValueTableLine* line = table->add().line();
  line->setAt(0, Value(u"12.345"));
  line->setAt(1, Value(u"12.345"));
  EXPECT_TRUE(line->getAt(0).equals(Numeric::parse("12.35")));
  EXPECT_TRUE(line->getAt(1).equals(u"12.345"));
  line->setAt(2, Value(1));
  EXPECT_EQ(line->storedCount(), 2u);
}

TEST_F(ColumnsTest, ACellOfTheSameLineCanBeWrittenIntoAColumnNotYetHeld) {
  for (int i = 0; i < 40; ++i) table->addColumn(-1);
  ValueTableLine* line = table->add().line();
  line->setAt(0, Value(u"first"));
  line->setAt(39, line->getAt(0));
  EXPECT_TRUE(line->getAt(39).equals(u"first"));
}

TEST_F(ColumnsTest, ColumnIDsSkipThoseInUseAndAreNeverRepeated) {
  EXPECT_EQ(table->addColumn(0).id(), 0);
  EXPECT_EQ(table->addColumn(1).id(), 1);
  EXPECT_EQ(table->addColumn(-1).id(), 2);
  const ValueTableColumn repeated = table->addColumn(1);
  EXPECT_EQ(repeated.id(), 1);
  EXPECT_FALSE(repeated.valid());
  EXPECT_FALSE(table->insertColumn(table->getColumnCount() + 1, -1).valid());
  EXPECT_EQ(table->getColumnCount(), 3u);
  EXPECT_FALSE(table->columnAt(3).valid());
  EXPECT_EQ(table->columnAt(3).id(), -1);
  EXPECT_EQ(table->columnIndex(9), kNone);
}

// Columns A, B, C hold 1, 2, 3 in each line; `order` lists the expected IDs and the value each must answer.
void expect_columns(ValueTableVorn& table, const std::vector<std::pair<int32_t, int>>& order) {
  ASSERT_EQ(table.getColumnCount(), order.size());
  for (uint32_t index = 0; index < order.size(); ++index) {
    EXPECT_EQ(table.columnID(index), order[index].first);
    for (uint32_t i = 0; i < table.size(); ++i) EXPECT_TRUE(table.lineAt(i)->getAt(index).equals(order[index].second));
  }
}

TEST_F(ColumnsTest, MovingAndRemovingColumnsKeepEveryColumnsCells) {
  for (int i = 0; i < 3; ++i) table->addColumn(-1);
  for (int i = 0; i < 6; ++i) {
    ValueTableLine* line = table->add().line();
    for (uint32_t c = 0; c < 3; ++c) line->setAt(c, Value(static_cast<int>(c) + 1));
  }
  table->moveColumnAt(0, 2);
  expect_columns(*table, {{1, 2}, {2, 3}, {0, 1}});
  table->moveColumnAt(1, 0);
  table->moveColumnAt(1, 2);
  table->moveColumnAt(0, -1);
  expect_columns(*table, {{1, 2}, {2, 3}, {0, 1}});

  table->setColumnCount(2);
  expect_columns(*table, {{1, 2}, {2, 3}});
  table->removeColumnAt(0);
  expect_columns(*table, {{2, 3}});
  table->setColumnCount(3);
  EXPECT_EQ(table->columnID(2), 4);
  EXPECT_TRUE(table->lineAt(5)->getAt(1).equals(Value()));
  EXPECT_TRUE(table->lineAt(5)->getAt(0).equals(3));
}

TEST_F(ColumnsTest, RemovingTheOnlyColumnRemovesEveryLine) {
  table->addColumn(-1);
  table->resize(5);
  table->removeColumnAt(0);
  EXPECT_EQ(table->size(), 0u);
  EXPECT_EQ(table->createLineID(), 5);
}

TEST_F(ColumnsTest, ANewDescriptionConvertsTheColumnInEveryLine) {
  table->addColumn(-1);
  ValueTableLine* parent = table->add().line();
  parent->setAt(0, Value(u"7"));
  ValueTableLine* child = parent->children()->add().line();
  child->setAt(0, Value(u"8"));
  table->setTypeDomainPatternAt(0, pattern_of(uR"({"U"})"));
  EXPECT_TRUE(child->getAt(0).equals(u"8"));
  table->setTypeDomainPatternAt(0, pattern_of(uR"({"N",5,0,0})"));
  EXPECT_TRUE(parent->getAt(0).equals(7));
  EXPECT_TRUE(child->getAt(0).equals(8));
  table->cleanColumnAt(0);
  EXPECT_TRUE(child->getAt(0).equals(0));
}

}  // namespace
}  // namespace vorn::test
