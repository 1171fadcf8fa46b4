#include <vorn/calendar/time_zone_exception.h>
#include <vorn/errors/exception_class.h>
#include <vorn/resources/texts.h>

namespace vorn {
namespace {

WString describe_bad_id(std::u16string_view id) {
  WString text = load_own_wstring("IDS_BADTIMEZONEID");
  if (!id.empty()) text.append(u" '").append(id).append(u"'");
  return text;
}

const ExceptionClass<TimeZoneException> kTimeZoneExceptionClass;

}  // namespace

TimeZoneException::TimeZoneException(std::u16string_view id) : ExceptionOf(describe_bad_id(id)) {}

}  // namespace vorn
