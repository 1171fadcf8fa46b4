#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

namespace vorn {

/// The rules that give a period from the current date. The numbers are stored.
enum class StandardPeriodVariant : int32_t {
  Custom,
  Today,
  ThisWeek,
  ThisTenDays,
  ThisMonth,
  ThisQuarter,
  ThisHalfYear,
  ThisYear,
  FromBeginningOfThisWeek,
  FromBeginningOfThisTenDays,
  FromBeginningOfThisMonth,
  FromBeginningOfThisQuarter,
  FromBeginningOfThisHalfYear,
  FromBeginningOfThisYear,
  Yesterday,
  LastWeek,
  LastTenDays,
  LastMonth,
  LastQuarter,
  LastHalfYear,
  LastYear,
  LastWeekTillSameWeekDay,
  LastTenDaysTillSameDayNumber,
  LastMonthTillSameDate,
  LastQuarterTillSameDate,
  LastHalfYearTillSameDate,
  LastYearTillSameDate,
  Tomorrow,
  NextWeek,
  NextTenDays,
  NextMonth,
  NextQuarter,
  NextHalfYear,
  NextYear,
  NextWeekTillSameWeekDay,
  NextTenDaysTillSameDayNumber,
  NextMonthTillSameDate,
  NextQuarterTillSameDate,
  NextHalfYearTillSameDate,
  NextYearTillSameDate,
  TillEndOfThisWeek,
  TillEndOfThisTenDays,
  TillEndOfThisMonth,
  TillEndOfThisQuarter,
  TillEndOfThisHalfYear,
  TillEndOfThisYear,
  Last7Days,
  Next7Days,
  Month,  ///< The month's worth of days that ends today.
};

inline constexpr GUID kStandardPeriodVariantTypeId = "64918fa8-6f26-4dc3-90e6-b6d3f5b0087f"_guid;
inline constexpr GUID kStandardPeriodVariantFactoryTypeId = "2f4fb9e5-1e79-4fa3-935b-d6d218b30d64"_guid;
inline constexpr GUID kStandardPeriodVariantFactoryClsid = "9e22cf4a-1812-4b61-8cd2-b9280d58a936"_guid;

inline constexpr Term kStandardPeriodVariantTerm{u"StandardPeriodVariant", u"ВариантСтандартногоПериода"};

inline constexpr Term kStandardPeriodVariantCustomTerm{u"Custom", u"ПроизвольныйПериод"};
inline constexpr Term kStandardPeriodVariantTodayTerm{u"Today", u"Сегодня"};
inline constexpr Term kStandardPeriodVariantThisWeekTerm{u"ThisWeek", u"ЭтаНеделя"};
inline constexpr Term kStandardPeriodVariantThisTenDaysTerm{u"ThisTenDays", u"ЭтаДекада"};
inline constexpr Term kStandardPeriodVariantThisMonthTerm{u"ThisMonth", u"ЭтотМесяц"};
inline constexpr Term kStandardPeriodVariantThisQuarterTerm{u"ThisQuarter", u"ЭтотКвартал"};
inline constexpr Term kStandardPeriodVariantThisHalfYearTerm{u"ThisHalfYear", u"ЭтоПолугодие"};
inline constexpr Term kStandardPeriodVariantThisYearTerm{u"ThisYear", u"ЭтотГод"};
inline constexpr Term kStandardPeriodVariantFromTheBeginingOfThisWeekTerm{u"FromBeginningOfThisWeek",
                                                                          u"СНачалаЭтойНедели"};
inline constexpr Term kStandardPeriodVariantFromTheBeginingOfThisTenDaysTerm{u"FromBeginningOfThisTenDays",
                                                                             u"СНачалаЭтойДекады"};
inline constexpr Term kStandardPeriodVariantFromTheBeginingOfThisMonthTerm{u"FromBeginningOfThisMonth",
                                                                           u"СНачалаЭтогоМесяца"};
inline constexpr Term kStandardPeriodVariantFromTheBeginingOfThisQuarterTerm{u"FromBeginningOfThisQuarter",
                                                                             u"СНачалаЭтогоКвартала"};
inline constexpr Term kStandardPeriodVariantFromTheBeginingOfThisHalfYearTerm{u"FromBeginningOfThisHalfYear",
                                                                              u"СНачалаЭтогоПолугодия"};
inline constexpr Term kStandardPeriodVariantFromTheBeginingOfThisYearTerm{u"FromBeginningOfThisYear",
                                                                          u"СНачалаЭтогоГода"};
inline constexpr Term kStandardPeriodVariantYesterdayTerm{u"Yesterday", u"Вчера"};
inline constexpr Term kStandardPeriodVariantLastWeekTerm{u"LastWeek", u"ПрошлаяНеделя"};
inline constexpr Term kStandardPeriodVariantLastTenDaysTerm{u"LastTenDays", u"ПрошлаяДекада"};
inline constexpr Term kStandardPeriodVariantLastMonthTerm{u"LastMonth", u"ПрошлыйМесяц"};
inline constexpr Term kStandardPeriodVariantLastQuarterTerm{u"LastQuarter", u"ПрошлыйКвартал"};
inline constexpr Term kStandardPeriodVariantLastHalfYearTerm{u"LastHalfYear", u"ПрошлоеПолугодие"};
inline constexpr Term kStandardPeriodVariantLastYearTerm{u"LastYear", u"ПрошлыйГод"};
inline constexpr Term kStandardPeriodVariantLastWeekTillSameWeekDayTerm{u"LastWeekTillSameWeekDay",
                                                                        u"ПрошлаяНеделяДоТакогоЖеДняНедели"};
inline constexpr Term kStandardPeriodVariantLastTenDaysTillSameDayNumberTerm{u"LastTenDaysTillSameDayNumber",
                                                                             u"ПрошлаяДекадаДоТакогоЖеНомераДня"};
inline constexpr Term kStandardPeriodVariantLastMonthTillSameDateTerm{u"LastMonthTillSameDate",
                                                                      u"ПрошлыйМесяцДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantLastQuarterTillSameDateTerm{u"LastQuarterTillSameDate",
                                                                        u"ПрошлыйКварталДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantLastHalfYearTillSameDateTerm{u"LastHalfYearTillSameDate",
                                                                         u"ПрошлоеПолугодиеДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantLastYearTillSameDateTerm{u"LastYearTillSameDate",
                                                                     u"ПрошлыйГодДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantTomorrowTerm{u"Tomorrow", u"Завтра"};
inline constexpr Term kStandardPeriodVariantNextWeekTerm{u"NextWeek", u"СледующаяНеделя"};
inline constexpr Term kStandardPeriodVariantNextTenDaysTerm{u"NextTenDays", u"СледующаяДекада"};
inline constexpr Term kStandardPeriodVariantNextMonthTerm{u"NextMonth", u"СледующийМесяц"};
inline constexpr Term kStandardPeriodVariantNextQuarterTerm{u"NextQuarter", u"СледующийКвартал"};
inline constexpr Term kStandardPeriodVariantNextHalfYearTerm{u"NextHalfYear", u"СледующееПолугодие"};
inline constexpr Term kStandardPeriodVariantNextYearTerm{u"NextYear", u"СледующийГод"};
inline constexpr Term kStandardPeriodVariantNextWeekTillSameWeekDayTerm{u"NextWeekTillSameWeekDay",
                                                                        u"СледующаяНеделяДоТакогоЖеДняНедели"};
inline constexpr Term kStandardPeriodVariantNextTenDaysTillSameDayNumberTerm{u"NextTenDaysTillSameDayNumber",
                                                                             u"СледующаяДекадаДоТакогоЖеНомераДня"};
inline constexpr Term kStandardPeriodVariantNextMonthTillSameDateTerm{u"NextMonthTillSameDate",
                                                                      u"СледующийМесяцДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantNextQuarterTillSameDateTerm{u"NextQuarterTillSameDate",
                                                                        u"СледующийКварталДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantNextHalfYearTillSameDateTerm{u"NextHalfYearTillSameDate",
                                                                         u"СледующееПолугодиеДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantNextYearTillSameDateTerm{u"NextYearTillSameDate",
                                                                     u"СледующийГодДоТакойЖеДаты"};
inline constexpr Term kStandardPeriodVariantTillTheEndOfThisWeekTerm{u"TillEndOfThisWeek", u"ДоКонцаЭтойНедели"};
inline constexpr Term kStandardPeriodVariantTillTheEndOfThisTenDaysTerm{u"TillEndOfThisTenDays", u"ДоКонцаЭтойДекады"};
inline constexpr Term kStandardPeriodVariantTillTheEndOfThisMonthTerm{u"TillEndOfThisMonth", u"ДоКонцаЭтогоМесяца"};
inline constexpr Term kStandardPeriodVariantTillTheEndOfThisQuarterTerm{u"TillEndOfThisQuarter",
                                                                        u"ДоКонцаЭтогоКвартала"};
inline constexpr Term kStandardPeriodVariantTillTheEndOfThisHalfYearTerm{u"TillEndOfThisHalfYear",
                                                                         u"ДоКонцаЭтогоПолугодия"};
inline constexpr Term kStandardPeriodVariantTillTheEndOfThisYearTerm{u"TillEndOfThisYear", u"ДоКонцаЭтогоГода"};
inline constexpr Term kStandardPeriodVariantLast7DaysTerm{u"Last7Days", u"Последние7Дней"};
inline constexpr Term kStandardPeriodVariantNext7DaysTerm{u"Next7Days", u"Следующие7Дней"};
inline constexpr Term kStandardPeriodVariantMonthTerm{u"Month", u"Месяц"};

}  // namespace vorn
