#include <vorn/presentation/script_values.h>

#include "fuzzer.h"
#include "stored_form.h"
#include "support/stored_values.h"
#include "support/test_process.h"

// The input is the record of a value. A colour, font, border, line or style that was read must store and read back
// equal, and show itself.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  const std::optional<Value> read = fuzz::read_stored_value(data, size);
  if (!read) return 0;
  IValue* value = read->_getIValue();
  if (!query<IOxColorValue>(value) && !query<IOxFontValue>(value) && !query<IOxBorderValue>(value) &&
      !query<IOxLineValue>(value) && !query<IOxStyleRefValue>(value)) {
    return 0;
  }
  const Value copy = test::stored_and_read(*read);
  fuzz::require(copy.equals(*read) && copy.hashCode() == read->hashCode());
  WString text;
  value->getString(text);
  return 0;
}
