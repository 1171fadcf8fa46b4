#include <vorn/errors/exception.h>
#include <vorn/errors/exception_object.h>
#include <vorn/tables/value_tree.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/test_process.h"
#include "value_table_body_limit.h"

namespace vorn::fuzz {
namespace {

/// Reads every cell of a level and of every level below it; answers the number of rows.
uint32_t read_every_cell(IValueTableBaseRO& level) {
  uint32_t rows = 0;
  for (uint32_t r = 0; r < level.getRowCount(); ++r) {
    for (uint32_t c = 0; c < level.columnCount(); ++c) static_cast<void>(level.getValueAt(r, c));
    const auto row = query<IValueTreeRow>(level.row(r));
    require(row && row->index() == r);
    rows += 1 + read_every_cell(*row->children());
  }
  return rows;
}

/// Checks that each column has its description, then reads the rows.
uint32_t read_tree(IValueTreeChain& tree) {
  for (uint32_t c = 0; c < tree.columnCount(); ++c) {
    VTColumnInfo info;
    require(tree.columnInfo(tree.columnID(c), info));
  }
  return read_every_cell(tree);
}

}  // namespace
}  // namespace vorn::fuzz

// The input is the body of a value tree of any version. Whatever it leaves must be a whole tree that stores and reads
// again alike.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  const InterfacePtr<IValueTreeChain> tree = create_value_tree();
  const auto body = query<IPersistentObject>(tree);
  const bool read = fuzz::read_stored_form(data, size, [&](IInPersistenceStorage* in) { body->read(in); });
  const uint32_t rows = fuzz::read_tree(*tree);
  if (!read) return 0;
  WString text;
  try {
    text = test::write_text([&](IOutPersistenceStorage* out) { body->write(out); });
  } catch (const Exception&) {
    // A cell that keeps its bytes in a binary part, which the list storage here lacks.
    return 0;
  }
  const InterfacePtr<IValueTreeChain> copy = create_value_tree();
  test::read_text(text, [&](IInPersistenceStorage* in) { query<IPersistentObject>(copy)->read(in); });
  fuzz::require(fuzz::read_tree(*copy) == rows);
  fuzz::require(test::write_text([&](IOutPersistenceStorage* out) { query<IPersistentObject>(copy)->write(out); }) ==
                text);
  return 0;
}
