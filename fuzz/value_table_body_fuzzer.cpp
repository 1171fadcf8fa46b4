#include <algorithm>
#include <vector>

#include <vorn/collections/value_collection.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/exception_object.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/value_table.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/test_process.h"
#include "value_table_body_limit.h"

namespace vorn::fuzz {
namespace {

/// Reads every cell through the table's interface, and checks that each column has its description.
void read_every_cell(IValueTableBaseRO& table) {
  for (uint32_t c = 0; c < table.columnCount(); ++c) {
    VTColumnInfo info;
    require(table.columnInfo(table.columnID(c), info));
  }
  for (uint32_t r = 0; r < table.getRowCount(); ++r) {
    for (uint32_t c = 0; c < table.columnCount(); ++c) static_cast<void>(table.getValueAt(r, c));
    require(table.row(r)->index() == r);
  }
}

/// Checks that the first indexes find every row under the row's own cells, and gives the positions of the rows found,
/// in the order found; the work stays in proportion to the rows.
std::vector<uint32_t> find_every_row(IValueTableChain& table) {
  constexpr uint64_t kIndexesChecked = 4;
  std::vector<uint32_t> positions;
  const auto list = query<IValueCollection>(query<IVTIndexAccess>(&table)->indexManager());
  for (uint64_t i = 0; i < std::min(list->count(), kIndexesChecked); ++i) {
    const auto index = query<IVTIndex>(list->get(i).getIValue());
    const halvo::Vector<int32_t> keys = index->keyColumns();
    for (uint32_t r = 0; r < table.getRowCount(); ++r) {
      const InterfacePtr<IVTRowRO> row = table.row(r);
      std::vector<VTFindParam> conditions;
      for (const int32_t id : keys) conditions.push_back({id, row->getValue(id)});
      const InterfacePtr<IValueArray> found = index->findRows(conditions);
      bool listed = false;
      for (uint64_t k = 0; k < found->count(); ++k) {
        positions.push_back(query<IVTRowRO>(found->get(k).getIValue())->index());
        listed = listed || positions.back() == r;
      }
      require(listed);
    }
  }
  return positions;
}

/// Changes that put lines last in their groups: the first row's first cell written again, a row inserted first and
/// the last row moved to the front.
void change_rows(IValueTableChain& table) {
  if (table.getRowCount() == 0 || table.columnCount() == 0) return;
  table.setValueAt(0, 0, table.getValueAt(0, 0));
  table.insertRow(0);
  table.moveRow(table.getRowCount() - 1, -static_cast<int32_t>(table.getRowCount() - 1));
}

/// Checks that indexes filled at their first search, after changes, find what they would have had they been filled as
/// soon as the body was read.
void search_before_or_after_changes(const uint8_t* data, size_t size) {
  const InterfacePtr<IValueTableChain> searched = create_value_table();
  const InterfacePtr<IValueTableChain> unsearched = create_value_table();
  for (const auto& table : {searched, unsearched}) {
    read_stored_form(data, size, [&](IInPersistenceStorage* in) { query<IPersistentObject>(table)->read(in); });
  }
  find_every_row(*searched);
  change_rows(*searched);
  change_rows(*unsearched);
  require(find_every_row(*searched) == find_every_row(*unsearched));
}

}  // namespace
}  // namespace vorn::fuzz

// The input is the body of a value table of any version. Whatever it leaves must be a whole table that stores and
// reads again alike.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  const InterfacePtr<IValueTableChain> table = create_value_table();
  const auto body = query<IPersistentObject>(table);
  const bool read = fuzz::read_stored_form(data, size, [&](IInPersistenceStorage* in) { body->read(in); });
  fuzz::read_every_cell(*table);
  fuzz::find_every_row(*table);
  fuzz::search_before_or_after_changes(data, size);
  if (!read) return 0;
  WString text;
  try {
    text = test::write_text([&](IOutPersistenceStorage* out) { body->write(out); });
  } catch (const Exception&) {
    // A cell that keeps its bytes in a binary part, which the list storage here lacks.
    return 0;
  }
  const InterfacePtr<IValueTableChain> copy = create_value_table();
  test::read_text(text, [&](IInPersistenceStorage* in) { query<IPersistentObject>(copy)->read(in); });
  fuzz::read_every_cell(*copy);
  fuzz::find_every_row(*copy);
  fuzz::require(copy->getRowCount() == table->getRowCount());
  fuzz::require(test::write_text([&](IOutPersistenceStorage* out) { query<IPersistentObject>(copy)->write(out); }) ==
                text);
  return 0;
}
