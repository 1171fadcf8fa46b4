/*
 * Splits the raw input into calls and a binary stream, then makes those calls on a reader of that
 * stream.
 */
#include "list_calls.h"
#include "support/list_storage.h"

using namespace vorn;

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ListInput input(fuzz::as_bytes(data, size));
  fuzz::exercise_list_reader(input.calls, [&](auto function) { return test::read_binary(input.stream, function); });
  return 0;
}
