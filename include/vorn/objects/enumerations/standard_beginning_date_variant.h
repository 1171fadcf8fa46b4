#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

namespace vorn {

/// The rules that give a beginning date from the current one. The numbers are stored.
enum class StandardBeginningDateVariant : int32_t {
  Custom,
  BeginningOfThisDay,
  BeginningOfThisWeek,
  BeginningOfThisTenDays,
  BeginningOfThisMonth,
  BeginningOfThisQuarter,
  BeginningOfThisHalfYear,
  BeginningOfThisYear,
  BeginningOfLastDay,
  BeginningOfLastWeek,
  BeginningOfLastTenDays,
  BeginningOfLastMonth,
  BeginningOfLastQuarter,
  BeginningOfLastHalfYear,
  BeginningOfLastYear,
  BeginningOfNextDay,
  BeginningOfNextWeek,
  BeginningOfNextTenDays,
  BeginningOfNextMonth,
  BeginningOfNextQuarter,
  BeginningOfNextHalfYear,
  BeginningOfNextYear,
};

inline constexpr GUID kStandardBeginningDateVariantTypeId = "e0e10ff9-5035-407d-b34b-17da2c2c2c11"_guid;
inline constexpr GUID kStandardBeginningDateVariantFactoryTypeId = "a49e77ed-3f3f-401d-950d-d852806e94dd"_guid;
inline constexpr GUID kStandardBeginningDateVariantFactoryClsid = "e48ef9d1-96f6-401c-9b08-138c7e4d09a4"_guid;

inline constexpr Term kStandardBeginningDateVariantTerm{u"StandardBeginningDateVariant",
                                                        u"ВариантСтандартнойДатыНачала"};

inline constexpr Term kStandardBeginningDateVariantCustomTerm{u"Custom", u"ПроизвольнаяДата"};
inline constexpr Term kStandardBeginningDateVariantBeginOfThisDayTerm{u"BeginningOfThisDay", u"НачалоЭтогоДня"};
inline constexpr Term kStandardBeginningDateVariantBeginOfThisWeekTerm{u"BeginningOfThisWeek", u"НачалоЭтойНедели"};
inline constexpr Term kStandardBeginningDateVariantBeginOfThisTenDaysTerm{u"BeginningOfThisTenDays",
                                                                          u"НачалоЭтойДекады"};
inline constexpr Term kStandardBeginningDateVariantBeginOfThisMonthTerm{u"BeginningOfThisMonth", u"НачалоЭтогоМесяца"};
inline constexpr Term kStandardBeginningDateVariantBeginOfThisQuarterTerm{u"BeginningOfThisQuarter",
                                                                          u"НачалоЭтогоКвартала"};
inline constexpr Term kStandardBeginningDateVariantBeginOfThisHalfYearTerm{u"BeginningOfThisHalfYear",
                                                                           u"НачалоЭтогоПолугодия"};
inline constexpr Term kStandardBeginningDateVariantBeginOfThisYearTerm{u"BeginningOfThisYear", u"НачалоЭтогоГода"};
inline constexpr Term kStandardBeginningDateVariantBeginOfLastDayTerm{u"BeginningOfLastDay", u"НачалоПрошлогоДня"};
inline constexpr Term kStandardBeginningDateVariantBeginOfLastWeekTerm{u"BeginningOfLastWeek", u"НачалоПрошлойНедели"};
inline constexpr Term kStandardBeginningDateVariantBeginOfLastTenDaysTerm{u"BeginningOfLastTenDays",
                                                                          u"НачалоПрошлойДекады"};
inline constexpr Term kStandardBeginningDateVariantBeginOfLastMonthTerm{u"BeginningOfLastMonth",
                                                                        u"НачалоПрошлогоМесяца"};
inline constexpr Term kStandardBeginningDateVariantBeginOfLastQuarterTerm{u"BeginningOfLastQuarter",
                                                                          u"НачалоПрошлогоКвартала"};
inline constexpr Term kStandardBeginningDateVariantBeginOfLastHalfYearTerm{u"BeginningOfLastHalfYear",
                                                                           u"НачалоПрошлогоПолугодия"};
inline constexpr Term kStandardBeginningDateVariantBeginOfLastYearTerm{u"BeginningOfLastYear", u"НачалоПрошлогоГода"};
inline constexpr Term kStandardBeginningDateVariantBeginOfNextDayTerm{u"BeginningOfNextDay", u"НачалоСледующегоДня"};
inline constexpr Term kStandardBeginningDateVariantBeginOfNextWeekTerm{u"BeginningOfNextWeek",
                                                                       u"НачалоСледующейНедели"};
inline constexpr Term kStandardBeginningDateVariantBeginOfNextTenDaysTerm{u"BeginningOfNextTenDays",
                                                                          u"НачалоСледующейДекады"};
inline constexpr Term kStandardBeginningDateVariantBeginOfNextMonthTerm{u"BeginningOfNextMonth",
                                                                        u"НачалоСледующегоМесяца"};
inline constexpr Term kStandardBeginningDateVariantBeginOfNextQuarterTerm{u"BeginningOfNextQuarter",
                                                                          u"НачалоСледующегоКвартала"};
inline constexpr Term kStandardBeginningDateVariantBeginOfNextHalfYearTerm{u"BeginningOfNextHalfYear",
                                                                           u"НачалоСледующегоПолугодия"};
inline constexpr Term kStandardBeginningDateVariantBeginOfNextYearTerm{u"BeginningOfNextYear", u"НачалоСледующегоГода"};

}  // namespace vorn
