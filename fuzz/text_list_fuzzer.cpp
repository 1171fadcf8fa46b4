/*
 * Runs the calls that the input describes on a list reader over its decoded tail, then requires
 * that text to survive being written and read as one list item.
 */
#include "list_calls.h"
#include "support/list_storage.h"

using namespace vorn;

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ListInput input(fuzz::as_bytes(data, size));
  const std::u16string text = fuzz::as_text(data + size - input.stream.size(), input.stream.size());
  fuzz::exercise_list_reader(input.calls, [&](auto function) { return test::read_text(text, function); });

  const WString quoted = test::write_text([&](ListOutStream& out) { out.put(text); });
  test::read_text(quoted, [&](ListInStream& in) { fuzz::require(in.next<WString>().view() == text); });
  return 0;
}
