/*
 * Runs one fixed workload over two tables while an allocation is made to fail, and checks what is
 * left. `work_on` takes the tables through column changes, page splits, a sort and a write and
 * read back; the sweep calls it on fresh tables, then hands them to a check built on `consistent`,
 * which compares each index with its inverse.
 */
#include <new>

#include <gtest/gtest.h>

#include <vorn/tables/value_table_vorn.h>

#include "support/allocation_watch.h"
#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

class OutOfMemoryTest : public ProcessTest {};

// Adds, inserts so that pages split, sorts, and reads the table's record into a second table.
void work_on(ValueTableVorn& table, ValueTableVorn& copy) {
  for (int i = 0; i < 6; ++i) table.addColumn(-1);
  table.moveColumnAt(0, 3);
  table.removeColumnAt(4);
  for (int i = 0; i < 10; ++i) table.add().line()->setAt(0, Value(i % 3));
  for (const uint32_t at : {0u, 3u, 7u, 7u}) table.insert(at).line()->setAt(1, Value(u"text"));
  // One line gets a child, so that the sort and the stored record meet a tree and not just a flat
  // list.
  table.lineAt(2)->children()->add().line()->setAt(0, Value(1));
  const VTSortParam keys[] = {{table.columnID(0), 1}, {table.columnID(1), 0}};
  table.sort(keys, true);
  const WString text = write_text([&](IOutPersistenceStorage* storage) { table.serialize(storage); });
  read_text(text, [&](IInPersistenceStorage* storage) { copy.deserialize(storage); });
}

bool consistent(ValueTableVorn& table) {
  for (uint32_t i = 0; i < table.size(); ++i) {
    if (table.lineAt(i)->index() != i) return false;
  }
  const ColumnOrder& order = *table.columnOrder();
  for (uint32_t i = 0; i < table.getColumnCount(); ++i) {
    if (table.columnIndex(table.columnID(i)) != i || order.indexAtPosition(order.positionAt(i)) != i) return false;
  }
  return true;
}

TEST_F(OutOfMemoryTest, FailingAnyAllocationLeaksNothingAndLeavesTheTablesUsable) {
  {
    // A first run without failures makes whatever stays allocated after first use, so that the
    // sweep does not take it for a leak.
    SharedPtr<ValueTableVorn> table(new ValueTableVorn(4));
    SharedPtr<ValueTableVorn> copy(new ValueTableVorn(4));
    work_on(*table, *copy);
  }
  // The table, then its stored copy.
  using Tables = std::pair<SharedPtr<ValueTableVorn>, SharedPtr<ValueTableVorn>>;
  sweep_allocation_failures<Tables>(
      [](Tables& tables) {
        tables.first = SharedPtr<ValueTableVorn>(new ValueTableVorn(4));
        tables.second = SharedPtr<ValueTableVorn>(new ValueTableVorn(4));
        work_on(*tables.first, *tables.second);
      },
      [](const Tables& tables, bool refused) {
        // Either slot is still null when the refusal came before its table was made.
        ASSERT_TRUE(!tables.first || consistent(*tables.first));
        ASSERT_TRUE(!tables.second || consistent(*tables.second));
        // A refusal may stop the work before the copy is read, so the sizes need to agree only
        // after a full run.
        if (!refused) {
          EXPECT_EQ(tables.second->size(), tables.first->size());
        }
      });
}

}  // namespace
}  // namespace vorn::test
