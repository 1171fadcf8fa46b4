/*
 * Converts a compatibility mode to dotted text and back, by way of a number with two decimal
 * digits each for the last two parts: 80324 is "8.3.24".
 */
#include <vorn/text/number_text.h>
#include <vorn/text/printf.h>
#include <vorn/text/split.h>
#include <vorn/values/compatibility_mode.h>

namespace vorn {

WString compatibility_mode_to_wstring(CompatibilityMode mode) {
  const auto number = static_cast<uint32_t>(mode);
  WString text;
  string_printf(text, u"%u.%u.%u", number / 10000, number / 100 % 100, number % 100);
  return text;
}

CompatibilityMode compatibility_mode_from_wstring(std::u16string_view text) {
  using enum CompatibilityMode;
  const halvo::Vector<WString> pieces = string_split(text, u".");
  const auto piece = [&pieces](size_t index) { return string_tol(pieces[index].c_str()); };

  if (pieces.size() == 1) {
    const auto mode = static_cast<CompatibilityMode>(piece(0));
    return mode <= Special2 ? mode : None;
  }
  if (pieces.size() != 3) return None;
  WString joined;
  // The padding restores those two digits: "8.3.5" becomes 80305, not 835. A version outside the
  // accepted ones gives None.
  string_printf(joined, u"%d%02d%02d", piece(0), piece(1), piece(2));
  const auto mode = static_cast<CompatibilityMode>(string_tol(joined.c_str()));
  return mode == V8_2_14 || (mode >= V8_3_1 && mode <= V8_3_24) ? mode : None;
}

}  // namespace vorn
