/*
 * Fills the unknown zone id into a message resource and gives the exception its class for the
 * program.
 */
#include <vorn/calendar/time_zone_exception.h>
#include <vorn/errors/exception_class.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

const ExceptionClass<TimeZoneException> kTimeZoneExceptionClass;

}  // namespace

TimeZoneException::TimeZoneException(std::u16string_view id) : ExceptionOf(text_with_name("IDS_BADTIMEZONEID", id)) {}

}  // namespace vorn
