#include <vorn/calendar/date.h>
#include <vorn/locale/date_format.h>

#include "fuzzer.h"

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  const WString pattern = DateFormat::parseOxPattern(fuzz::as_text(data, size));

  // Nothing but the fields of the notation reaches ICU unquoted, and every quote is closed.
  bool quoted = false;
  for (const char16_t unit : pattern) {
    if (unit == u'\'') {
      quoted = !quoted;
    } else {
      fuzz::require(quoted || std::u16string_view(u"dELMyhHmsaq").find(unit) != std::u16string_view::npos);
    }
  }
  fuzz::require(!quoted);

  const WString text = DateFormat(Locale(u"ru_RU")).format(Date(2024, 3, 6, 7, 8, 9), pattern);
  fuzz::require(text.empty() == pattern.empty());
  return 0;
}
