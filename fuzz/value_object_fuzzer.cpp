#include <vorn/errors/exceptions.h>
#include <vorn/errors/io_exception.h>
#include <vorn/values/value.h>

#include "fuzzer.h"
#include "support/storages.h"
#include "support/test_process.h"

// The input is a text storage if it begins with a brace or a byte-order mark, else a binary one, that holds the record
// of one value with its binary parts: binary data and value storages among them. What was read must store, and that
// must read again as an equal value.
namespace vorn {
namespace {

Value read_value(test::StorageForm form, std::string_view bytes) {
  Value value;
  GenericValue::deserialize(test::open_storage(form, bytes).get(), value);
  return value;
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  const std::string_view input = fuzz::as_bytes(data, size);
  const auto form =
      input.starts_with('{') || input.starts_with("\xEF\xBB\xBF") ? test::StorageForm::Text : test::StorageForm::Binary;
  Value value;
  try {
    value = read_value(form, input);
  } catch (const Exception&) {
    return 0;
  }
  const std::string stored = test::stored_bytes(form, [&](IOutPersistenceStorage& out) { value.serialize(&out); });
  const Value copy = read_value(form, stored);
  fuzz::require(copy.type() == value.type());
  fuzz::require(value.type().getTypeCode() == TypeCode::Object || copy.equals(value));
  fuzz::require(!copy.equals(value) || copy.hashCode() == value.hashCode());
  to_string(value);
  return 0;
}
