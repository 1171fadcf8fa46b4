#include <vorn/calendar/date.h>
#include <vorn/locale/date_format.h>

#include "fuzzer.h"

// One byte picks the locale. The rest is an ICU pattern, a "|" and a text to read with it.

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  if (size == 0) return 0;
  static const std::vector<WString> locales = Locale::availableLocales();
  const DateFormat format{Locale(locales[data[0]])};
  const std::u16string input = fuzz::as_text(data + 1, size - 1);
  const std::u16string pattern = input.substr(0, input.find(u'|'));
  const std::u16string text = input.substr(input.find(u'|') + 1);

  const Date probe(2024, 3, 6, 7, 8, 9);
  const WString before = format.format(probe, pattern);
  Date date = probe;
  fuzz::require(format.parse(text, pattern, date) || date == probe);
  fuzz::require(date.getYear() != 0 && format.format(date, pattern).size() <= 1024);

  // No text leaves a trace in the ICU objects that the thread keeps.
  fuzz::require(format.format(probe, pattern) == before);
  return 0;
}
