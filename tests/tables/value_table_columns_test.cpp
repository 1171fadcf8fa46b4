#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/scom/compatibility.h>
#include <vorn/tables/value_table_vorn.h>

#include "support/list_storage.h"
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

/// The columns of a table as a plain list of IDs, with the cells written under each and the value position of each.
/// A new column takes the next position; when one goes, the later positions close up.
struct ColumnModel {
  std::vector<int32_t> ids;
  std::map<std::pair<uint32_t, int32_t>, int> cells;
  std::map<int32_t, uint32_t> positions;

  void insert(size_t at, int32_t id) {
    positions[id] = static_cast<uint32_t>(ids.size());
    ids.insert(ids.begin() + static_cast<ptrdiff_t>(at), id);
  }
  void erase(size_t at) {
    std::erase_if(cells, [&](const auto& cell) { return cell.first.second == ids[at]; });
    const uint32_t gone = positions[ids[at]];
    positions.erase(ids[at]);
    for (auto& [id, position] : positions) position -= position > gone ? 1 : 0;
    ids.erase(ids.begin() + static_cast<ptrdiff_t>(at));
  }
};

/// The table answers as the model does: IDs, indexes, positions that map back, and every cell.
void expect_model(ValueTableVorn& table, const ColumnModel& model, uint32_t lines) {
  ASSERT_EQ(table.getColumnCount(), model.ids.size());
  ColumnOrder& order = *table.columnOrder();
  std::vector<bool> taken(model.ids.size());
  for (uint32_t i = 0; i < model.ids.size(); ++i) {
    ASSERT_EQ(table.columnID(i), model.ids[i]);
    ASSERT_EQ(table.columnIndex(model.ids[i]), i);
    const uint32_t pos = order.positionAt(i);
    ASSERT_EQ(pos, model.positions.at(model.ids[i]));
    ASSERT_LT(pos, taken.size());
    ASSERT_FALSE(taken[pos]);
    taken[pos] = true;
    ASSERT_EQ(order.indexAtPosition(pos), i);
    for (uint32_t line = 0; line < lines; ++line) {
      const auto cell = model.cells.find({line, model.ids[i]});
      const Value expected = cell == model.cells.end() ? Value() : Value(cell->second);
      ASSERT_TRUE(table.lineAt(line)->getAt(i).equals(expected)) << line << " " << model.ids[i];
    }
  }
  EXPECT_EQ(order.indexAtPosition(static_cast<uint32_t>(model.ids.size())), kNone);
}

TEST_F(ColumnsTest, ColumnLookupsFollowEveryChangeAsAPlainListDoes) {
  constexpr uint32_t kLines = 3;
  std::mt19937 random(41);
  const auto below = [&](size_t n) { return static_cast<uint32_t>(random() % n); };
  table->resize(kLines);
  ColumnModel model;
  for (int step = 0; step < 3000; ++step) {
    const size_t count = model.ids.size();
    // Often at either end, where the lookups move their base rather than every column.
    const auto place = [&](size_t n) {
      const uint32_t end = below(4);
      return end == 0 ? 0 : end == 1 ? static_cast<uint32_t>(n - 1) : below(n);
    };
    switch (below(7)) {
      case 0:
      case 1: {
        const uint32_t at = place(count + 2);
        const int32_t asked = below(3) == 0 ? static_cast<int32_t>(below(60)) : -1;
        const int32_t id = table->insertColumn(at, asked).id();
        const bool inserted = at <= count && std::ranges::find(model.ids, id) == model.ids.end();
        if (inserted) model.insert(at, id);
        ASSERT_EQ(table->getColumnCount(), model.ids.size());
        break;
      }
      case 2:
        if (count > 1) {
          const uint32_t at = place(count);
          table->removeColumnAt(at);
          model.erase(at);
        }
        break;
      case 3: {
        if (count == 0) break;
        const uint32_t at = below(count);
        const int32_t offset = static_cast<int32_t>(below(2 * count + 1)) - static_cast<int32_t>(count);
        table->moveColumnAt(at, offset);
        const int64_t target = int64_t{at} + offset;
        if (offset != 0 && target >= 0 && target < static_cast<int64_t>(count)) {
          const int32_t id = model.ids[at];
          model.ids.erase(model.ids.begin() + at);
          model.ids.insert(model.ids.begin() + target, id);
        }
        break;
      }
      case 4: {
        const uint32_t n = below(count + 3) + (count > 0 ? 1 : 0);
        table->setColumnCount(n);
        while (model.ids.size() > n) model.erase(model.ids.size() - 1);
        while (model.ids.size() < n) {
          model.insert(model.ids.size(), table->columnID(static_cast<uint32_t>(model.ids.size())));
        }
        break;
      }
      case 5:
        if (below(2) == 0) {
          table = SharedPtr<ValueTableVorn>(new ValueTableVorn(*table));
        } else {
          // The stored form keeps the positions.
          const WString text = write_text([&](IOutPersistenceStorage* storage) { table->serialize(storage); });
          table = SharedPtr<ValueTableVorn>(new ValueTableVorn(4));
          read_text(text, [&](IInPersistenceStorage* storage) { table->deserialize(storage); });
        }
        break;
      default:
        if (count > 0) {
          const uint32_t line = below(kLines);
          const int32_t id = model.ids[below(count)];
          table->lineAt(line)->set(id, Value(step));
          model.cells[{line, id}] = step;
        }
    }
    SCOPED_TRACE(step);
    ASSERT_NO_FATAL_FAILURE(expect_model(*table, model, kLines));
  }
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
