#pragma once

#include <vorn/base/com/unknown.h>
#include <vorn/calendar/date.h>
#include <vorn/objects/enumerations/standard_period_variant.h>

namespace vorn {

/// The script value StandardPeriod: two fixed dates, or a rule such as "last quarter", which is worked out anew at
/// every read. A period covers whole days, from 00:00:00 to 23:59:59, except that an empty end stays empty. A variant
/// that is no item of the enumeration is kept, and gives the fixed dates exactly as they are.
///
/// Every setter notifies the sinks of the value's connection points, even if nothing has changed.
struct VORN_API IStandardPeriod : IUnknown {
  static constexpr GUID kIid = "c3d26a95-77fa-4f3b-8883-a1d60d0b02aa"_guid;

  virtual StandardPeriodVariant getVariant() = 0;
  /// A change to Custom fixes the dates that the old variant gives now.
  virtual void setVariant(StandardPeriodVariant variant) = 0;

  /// Setting one bound fixes the other where it is now, and makes the value Custom.
  virtual Date getStartDate() = 0;
  virtual void setStartDate(const Date& date) = 0;
  virtual Date getEndDate() = 0;
  virtual void setEndDate(const Date& date) = 0;

  /// What the getters give at the moment `base`. The empty date means now, in the thread's time zone.
  virtual Date calcStartDate(const Date& base) = 0;
  virtual Date calcEndDate(const Date& base) = 0;
};

inline constexpr GUID kStandardPeriodTypeId = "2fdc88ec-7c9b-43cd-8ba5-873f043bdd88"_guid;
inline constexpr GUID kStandardPeriodValueClsid = "07e94302-5747-4cc3-b609-8919ff1c48da"_guid;

inline constexpr Term kStandardPeriodTerm{u"StandardPeriod", u"СтандартныйПериод"};
inline constexpr Term kStandardPeriodPeriodVariantTerm{u"Variant", u"Вариант"};
inline constexpr Term kStandardPeriodStartDateTerm{u"StartDate", u"ДатаНачала"};
inline constexpr Term kStandardPeriodEndDateTerm{u"EndDate", u"ДатаОкончания"};

}  // namespace vorn
