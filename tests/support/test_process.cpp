#include "support/test_process.h"

#include <vorn/calendar/time_zone.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/locale/week_info.h>
#include <vorn/scom/scom_module.h>

namespace vorn {

SCOM_Module& this_module() noexcept {
  static constinit SCOM_Module module{"tests"};
  return module;
}

namespace test {

TestProcess::TestProcess() : rootProcess_(SharedPtr<Process>::make(&this_module())) {
  rootProcess_->init();
  useLocale(u"en_US");
  process().setTimeZone(TimeZone::utc());
}

TestProcess::~TestProcess() { rootProcess_->term(); }

void TestProcess::useLocale(std::u16string_view name) {
  const Locale locale(name);
  process().setLocale(locale);
  process().setResourceLocale(locale);
  process().setNumericFormat(NumericFormat(locale));
  process().setDateFormat(DateFormat(locale));
  process().setBoolFormat(BoolFormat(locale));
  process().setFirstDayOfWeek(WeekInfo::of(locale).firstDayOfWeek());
}

}  // namespace test
}  // namespace vorn
