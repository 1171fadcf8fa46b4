#pragma once

#include <string>
#include <string_view>

#include <gmock/gmock.h>

#include <vorn/errors/numeric_exception.h>
#include <vorn/numeric/numeric.h>

#include "support/printers.h"

namespace vorn {

inline std::string text_of(const Numeric& number) {
  CString text;
  number.toString(text);
  return std::string(std::string_view(text));
}

/// The number that a literal of any length writes, exactly.
inline Numeric operator""_n(const char* literal) { return Numeric::parse(literal); }

/// Matches a function that throws NumericException with this code.
inline auto fails_with(NumericError error) {
  return testing::Throws<NumericException>(testing::Property(&NumericException::reason, error));
}

}  // namespace vorn
