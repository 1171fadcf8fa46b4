/*
 * Reads a command value from every position of the text, then quotes the whole text as an option's
 * value and expects it back.
 */
#include <vorn/patterns/command_value.h>
#include <vorn/text/search.h>

#include "fuzzer.h"

namespace vorn {
namespace {

void check(const WString& text) {
  WString value;
  size_t end = 0;
  for (size_t pos = 0; pos <= text.size() + 1; ++pos) {
    getCommandValue(text, pos, end, value);
    fuzz::require(end == WString::npos ? value.empty() : pos + value.size() <= end && end <= text.size());
  }

  WString doubled = text;
  replace_all(doubled, u"\"", u"\"\"");
  // For a"b the option is /F "a""b", 9 units long: reading from 2, just past the F, must end at 8,
  // the closing quote.
  const WString option = u"/F \"" + doubled + u'"';
  getCommandValue(option, 2, end, value);
  fuzz::require(value == text && end == option.size() - 1);
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::check(vorn::WString(vorn::fuzz::as_text(data, size)));
  return 0;
}
