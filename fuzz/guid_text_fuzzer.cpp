/*
 * Parses the input as a GUID, in wide and narrow text, through the view and pointer overloads,
 * which must agree. A refused text must give the null GUID, and that too must survive the trip
 * through its text form.
 */
#include <vorn/base/com/guid_forms.h>

#include "fuzzer.h"

namespace vorn {
namespace {

template <class Ch>
void check(const std::basic_string<Ch>& text) {
  GUID fromView;
  GUID fromPointer;
  const bool valid = from_string(std::basic_string_view<Ch>(text), fromView);
  fuzz::require(from_string(text.c_str(), fromPointer) == valid && fromPointer == fromView);
  fuzz::require(valid || fromView == kNullGuid);

  GUID again;
  fuzz::require(from_string(to_string(fromView), again) && again == fromView);
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::check(vorn::fuzz::as_text(data, size));
  vorn::check(std::string(vorn::fuzz::as_bytes(data, size)));
  return 0;
}
