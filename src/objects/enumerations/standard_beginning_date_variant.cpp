#include <vorn/objects/enumerations/standard_beginning_date_variant.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

using enum StandardBeginningDateVariant;

constexpr EnumerationTable kVariants{
    .name = kStandardBeginningDateVariantTerm,
    .id = kStandardBeginningDateVariantTypeId,
    .factoryTypeId = kStandardBeginningDateVariantFactoryTypeId,
    .factoryId = kStandardBeginningDateVariantFactoryClsid,
    .items =
        {
            {Custom, kStandardBeginningDateVariantCustomTerm, "IDS_STANDARDBEGINNINGDATEVARIANT_CUSTOM"},
            {BeginningOfThisDay, kStandardBeginningDateVariantBeginOfThisDayTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFTHISDAY"},
            {BeginningOfThisWeek, kStandardBeginningDateVariantBeginOfThisWeekTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFTHISWEEK"},
            {BeginningOfThisTenDays, kStandardBeginningDateVariantBeginOfThisTenDaysTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFTHISTENDAYS"},
            {BeginningOfThisMonth, kStandardBeginningDateVariantBeginOfThisMonthTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFTHISMONTH"},
            {BeginningOfThisQuarter, kStandardBeginningDateVariantBeginOfThisQuarterTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFTHISQUARTER"},
            {BeginningOfThisHalfYear, kStandardBeginningDateVariantBeginOfThisHalfYearTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFTHISHALFYEAR"},
            {BeginningOfThisYear, kStandardBeginningDateVariantBeginOfThisYearTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFTHISYEAR"},
            {BeginningOfLastDay, kStandardBeginningDateVariantBeginOfLastDayTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFLASTDAY"},
            {BeginningOfLastWeek, kStandardBeginningDateVariantBeginOfLastWeekTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFLASTWEEK"},
            {BeginningOfLastTenDays, kStandardBeginningDateVariantBeginOfLastTenDaysTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFLASTTENDAYS"},
            {BeginningOfLastMonth, kStandardBeginningDateVariantBeginOfLastMonthTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFLASTMONTH"},
            {BeginningOfLastQuarter, kStandardBeginningDateVariantBeginOfLastQuarterTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFLASTQUARTER"},
            {BeginningOfLastHalfYear, kStandardBeginningDateVariantBeginOfLastHalfYearTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFLASTHALFYEAR"},
            {BeginningOfLastYear, kStandardBeginningDateVariantBeginOfLastYearTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFLASTYEAR"},
            {BeginningOfNextDay, kStandardBeginningDateVariantBeginOfNextDayTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFNEXTDAY"},
            {BeginningOfNextWeek, kStandardBeginningDateVariantBeginOfNextWeekTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFNEXTWEEK"},
            {BeginningOfNextTenDays, kStandardBeginningDateVariantBeginOfNextTenDaysTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFNEXTTENDAYS"},
            {BeginningOfNextMonth, kStandardBeginningDateVariantBeginOfNextMonthTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFNEXTMONTH"},
            {BeginningOfNextQuarter, kStandardBeginningDateVariantBeginOfNextQuarterTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFNEXTQUARTER"},
            {BeginningOfNextHalfYear, kStandardBeginningDateVariantBeginOfNextHalfYearTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFNEXTHALFYEAR"},
            {BeginningOfNextYear, kStandardBeginningDateVariantBeginOfNextYearTerm,
             "IDS_STANDARDBEGINNINGDATEVARIANT_BEGINOFNEXTYEAR"},
        },
};

const EnumerationClass kVariantsClass{kVariants};

}  // namespace
}  // namespace vorn
