#include <vorn/collections/map.h>
#include <vorn/collections/structure.h>
#include <vorn/script/enumerator.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/script.h"
#include "support/stored_values.h"
#include "support/test_process.h"

namespace vorn::fuzz {
namespace {

/// Checks that each key of the maps and structures in `value` leads to its own value, and counts all items.
size_t checked_item_count(const Value& value) {
  IValue* object = value._getIValue();
  if (const auto pair = query<IKeyAndValue>(object)) {
    return checked_item_count(pair->key()) + checked_item_count(pair->value());
  }
  const auto map = query<IMapValueRO>(object);
  const auto structure = query<IStructureValueRO>(object);

  size_t count = 0;
  if (!query<IEnumValueSource>(object)) return count;
  for (const Value& item : test::items_of(value)) {
    const auto pair = query<IKeyAndValue>(item._getIValue());
    if (map) {
      const auto found = map->find(pair->key());
      require(found && found->value()._getIValue() == pair->value()._getIValue());
    } else if (Value found; structure) {
      require(structure->find(to_string(pair->key()), found) && found._getIValue() == pair->value()._getIValue());
    }
    count += 1 + checked_item_count(item);
  }
  return count;
}

}  // namespace
}  // namespace vorn::fuzz

// The input is the record of a collection. What was read must be consistent, and must store and read again.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  const std::optional<Value> read = fuzz::read_stored_value(data, size);
  if (!read) return 0;

  const Value& value = *read;
  const Value copy = test::stored_and_read(value);
  fuzz::require(fuzz::checked_item_count(copy) == fuzz::checked_item_count(value));
  return 0;
}
