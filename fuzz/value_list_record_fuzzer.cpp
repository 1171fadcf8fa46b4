#include <stdexcept>

#include <vorn/errors/exceptions.h>
#include <vorn/lists/value_list.h>

#include "fuzzer.h"
#include "support/list_storage.h"
#include "support/test_process.h"

// The input is the text of a value record that should hold a ValueList of any version. What was read must show its
// text, and store a record that reads back with the same items, IDs and last ID.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  Value value;
  try {
    test::read_text(fuzz::as_text(data, size),
                    [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, value); });
  } catch (const Exception&) {
    return 0;
  } catch (const std::invalid_argument&) {
    return 0;
  }
  const InterfacePtr<IValueList> list = query_value_list(value._getIValue());
  if (!list) return 0;
  WString text;
  value.getString(text);
  Value back;
  try {
    const WString stored = test::write_text([&](IOutPersistenceStorage* out) { value.serialize(out); });
    test::read_text(stored, [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, back); });
  } catch (const ListStreamException&) {
    // A list may be read whole and still nest too deeply for writing: an item's value holds a list, and so on.
    return 0;
  }
  const InterfacePtr<IValueList> copy = query_value_list(back._getIValue());
  fuzz::require(copy && copy->count() == list->count() && copy->lastID() == list->lastID());
  for (uint64_t i = 0; i < list->count(); ++i) fuzz::require(copy->get(i)->getID() == list->get(i)->getID());
  return 0;
}
