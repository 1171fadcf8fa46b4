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

/// Checks that the first indexes find every row under the row's own cells; the work stays in proportion to the rows.
void find_every_row(IValueTableChain& table) {
  constexpr uint64_t kIndexesChecked = 4;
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
      for (uint64_t k = 0; k < found->count(); ++k)
        listed = listed || query<IVTRowRO>(found->get(k).getIValue())->index() == r;
      require(listed);
    }
  }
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
