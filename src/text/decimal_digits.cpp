#include "text/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <vorn/text/number_text.h>

namespace vorn {

DecimalDigits::DecimalDigits(double value, int count) : count_(static_cast<size_t>(count)) {
  char* const first = text_.data();
  char* const end = std::to_chars(first, &text_.back(), std::fabs(value), std::chars_format::scientific, count - 1).ptr;
  *end = '\0';
  exponent_ = string_tol(std::find(first + count, end, 'e') + 1);
  // "d.ddd" becomes one run of digits, from the second character on.
  text_[1] = text_[0];
}

std::string_view DecimalDigits::trimmed() const {
  const size_t last = digits().find_last_not_of('0');
  return digits().substr(0, last == std::string_view::npos ? 1 : last + 1);
}

}  // namespace vorn
