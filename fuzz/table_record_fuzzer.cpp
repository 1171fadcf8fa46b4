#include <vorn/tables/value_table_vorn.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/test_process.h"

namespace vorn::fuzz {
namespace {

/// Reads every cell of every line, children included, and counts the lines.
size_t read_every_cell(ValueTablePage& list, uint32_t columns) {
  size_t lines = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    ValueTableLine* line = list.lineAt(i);
    require(line->index() == i);
    for (uint32_t c = 0; c < columns; ++c) static_cast<void>(line->getAt(c));
    require(line->storedCount() >= columns);
    ++lines;
    if (line->hasChild()) lines += read_every_cell(*line->children(), columns);
  }
  return lines;
}

}  // namespace
}  // namespace vorn::fuzz

// The input is a table record. What was read must answer every cell, and must store and read again alike.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  SharedPtr<ValueTableVorn> table(new ValueTableVorn(4));
  const bool read = fuzz::read_stored_form(data, size, [&](IInPersistenceStorage* in) { table->deserialize(in); });
  // What was read before an error must be as usable as a whole table.
  const size_t lines = fuzz::read_every_cell(*table, table->getColumnCount());
  if (!read) return 0;
  const WString text = test::write_text([&](IOutPersistenceStorage* out) { table->serialize(out); });
  SharedPtr<ValueTableVorn> copy(new ValueTableVorn(4));
  test::read_text(text, [&](IInPersistenceStorage* in) { copy->deserialize(in); });
  fuzz::require(fuzz::read_every_cell(*copy, copy->getColumnCount()) == lines);
  fuzz::require(test::write_text([&](IOutPersistenceStorage* out) { copy->serialize(out); }) == text);
  return 0;
}
