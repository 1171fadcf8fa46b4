#pragma once

#include <vorn/base/com/unknown.h>
#include <vorn/calendar/date.h>
#include <vorn/objects/enumerations/standard_beginning_date_variant.h>

namespace vorn {

/// The script value StandardBeginningDate: a fixed date, or a rule such as "the beginning of this quarter", which is
/// worked out anew at every read. A variant that is no item of the enumeration is kept, and gives the fixed date.
///
/// Both setters notify the sinks of the value's connection points, even if nothing has changed.
struct VORN_API IStandardBeginningDate : IUnknown {
  static constexpr GUID kIid = "1435e67c-f0f9-4fa6-b553-d30ba3210348"_guid;

  virtual StandardBeginningDateVariant getVariant() = 0;
  /// A change to Custom fixes the date that the old variant gives now.
  virtual void setVariant(StandardBeginningDateVariant variant) = 0;

  virtual Date getDate() = 0;
  /// Makes the value Custom.
  virtual void setDate(const Date& date) = 0;

  /// What getDate() gives at the moment `base`. The empty date means now, in the thread's time zone.
  virtual Date calcDate(const Date& base) = 0;
};

inline constexpr GUID kStandardBeginningDateTypeId = "0387f3a2-7df5-4804-948b-4580a51e4a15"_guid;
inline constexpr GUID kStandardBeginningDateValueClsid = "dc4c22a3-0d78-4e5b-b99f-56eba7a2b94e"_guid;

inline constexpr Term kStandardBeginningDateTerm{u"StandardBeginningDate", u"СтандартнаяДатаНачала"};
inline constexpr Term kStandardBeginningDateDateVariantTerm{u"Variant", u"Вариант"};
inline constexpr Term kStandardBeginningDateDateTerm{u"Date", u"Дата"};

}  // namespace vorn
