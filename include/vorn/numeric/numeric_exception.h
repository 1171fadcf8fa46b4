#pragma once

#include <cstdint>

#include <vorn/errors/coded_exception.h>

namespace vorn {

enum class NumericError : uint32_t {
  None = 0,
  DivideByZero = 1,
  NegativePow = 2,  ///< A negative base with a fractional or very long exponent.
  Overflow = 3,
};

class VORN_API NumericException : public CodedException<NumericException, NumericError> {
 public:
  static constexpr GUID kClsid = "e62f19b5-a855-418f-a162-77d8571e9ddc"_guid;

  explicit NumericException(NumericError error = NumericError::None);
};

}  // namespace vorn
