#include <vorn/values/value.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/test_process.h"

// The input is the record of a value of any registered type. What was read must store, and that must read again.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  Value value;
  if (!fuzz::read_stored_form(data, size, [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, value); })) {
    return 0;
  }

  Value copy;
  test::read_binary(test::write_binary([&](IOutPersistenceStorage* out) { value.serialize(out); }),
                    [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, copy); });
  fuzz::require(copy.type() == value.type());
  // Objects may compare by identity.
  fuzz::require(value.type().getTypeCode() == TypeCode::Object || copy.equals(value));
  fuzz::require(!copy.equals(value) || copy.hashCode() == value.hashCode());
  to_string(value);
  return 0;
}
