/*
 * Parses the input with each date reader and checks where it stopped, the range of the date and
 * its round trip through text. One template serves narrow and wide texts, and the lambdas hide
 * which reader runs.
 */
#include <vorn/calendar/date.h>

#include "fuzzer.h"

using vorn::Date;
using vorn::fuzz::require;

namespace {

/// `read` parses a text into a date and reports where it stopped.
template <class Text, class Reader>
void check_reader(const Text& text, Reader read) {
  const typename Text::value_type* end = nullptr;
  const Date date = read(text.c_str(), &end);
  require(end >= text.c_str() && end <= text.c_str() + text.size());
  // A date that is not empty must have used up at least one unit of the text.
  require(date.getTicks() <= Date::kMaxTicks && (date.isEmpty() || end != text.c_str()));

  // The round trip is held to whole seconds only, so the fraction is cut first: 2.7 seconds of
  // ticks compare as 2.
  const Date second(date.getTicks() / vorn::kTicksPerSecond * vorn::kTicksPerSecond);
  require(Date().fromString(date.toString().c_str()) == second);
  require(Date().fromXMLString(date.toXMLString().c_str()) == second);
  require(Date().fromISOString(date.toXMLString().c_str()) == second);
}

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = vorn::fuzz::as_text(data, size);
  const auto compact = [](auto... arguments) { return Date().fromString(arguments...); };
  check_reader(std::string(vorn::fuzz::as_bytes(data, size)), compact);
  check_reader(text, compact);
  check_reader(text, [](auto... arguments) { return Date().fromXMLString(arguments...); });
  check_reader(text, [&](auto... arguments) { return Date().fromISOString(arguments..., size % 2 == 0); });
  return 0;
}
