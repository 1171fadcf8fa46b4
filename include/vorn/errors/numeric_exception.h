#pragma once

#include <vorn/base/io/failures.h>
#include <vorn/errors/coded_exception.h>

namespace vorn {

/// A decimal operation has failed. See also throw_numeric_exception().
class VORN_API NumericException : public CodedException<NumericException, NumericError> {
 public:
  static constexpr GUID kClsid = "e62f19b5-a855-418f-a162-77d8571e9ddc"_guid;

  explicit NumericException(NumericError error = NumericError::None);
};

}  // namespace vorn
