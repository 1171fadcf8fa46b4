#include <vorn/values/value.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/stored_values.h"
#include "support/test_process.h"

// The input is the record of a value of any registered type. What was read must store, and that must read again.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  const std::optional<Value> read = fuzz::read_stored_value(data, size);
  if (!read) return 0;

  const Value& value = *read;
  const Value copy = test::stored_and_read(value);
  fuzz::require(copy.type() == value.type());
  // Objects may compare by identity.
  fuzz::require(value.type().getTypeCode() == TypeCode::Object || copy.equals(value));
  fuzz::require(!copy.equals(value) || copy.hashCode() == value.hashCode());
  to_string(value);
  return 0;
}
