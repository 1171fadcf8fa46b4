/*
 * Parses arbitrary text as a version, then requires that absent parts, which read as negative,
 * come only after present ones, and that the shown text parses back equal.
 */
#include <vorn/host/programs/version.h>

#include "fuzzer.h"

namespace vorn {
namespace {

void check(const WString& text) {
  const Version parsed(text);
  fuzz::require(parsed.isEmpty() == (parsed.major() < 0));
  // The parts fill from the left.
  fuzz::require(parsed.isEmpty() ? parsed.minor() < 0 && parsed.build() < 0 : parsed.minor() >= 0);
  fuzz::require(parsed.build() >= 0 || parsed.revision() < 0);

  char16_t buffer[Version::kTextCapacity];
  const WString shown = parsed.toString();
  fuzz::require(shown == parsed.toString(buffer));
  // Compares versions, not texts, so input may differ from its shown form.
  fuzz::require(Version(shown) == parsed);
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = vorn::fuzz::as_text(data, size);
  vorn::check(vorn::WString(text.data(), text.size()));
  return 0;
}
