/*
 * Gives a NumericException its text by handing its error code and a table of three resource keys
 * to describe().
 */
#include <vorn/errors/exception_class.h>
#include <vorn/errors/numeric_exception.h>

namespace vorn {
namespace {

constexpr const char* kKeys[] = {"IDS_NUMERROR_DIVIDEBYZERO", "IDS_NUMERROR_NEGATIVEPOW", "IDS_NUMERROR_OVERFLOW"};

const ExceptionClass<NumericException> kNumericExceptionClass;

}  // namespace

NumericException::NumericException(NumericError error) : CodedException(error, describe(error, kKeys)) {}

}  // namespace vorn
