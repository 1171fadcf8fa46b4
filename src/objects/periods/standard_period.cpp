#include <vorn/objects/standard_period.h>
#include <vorn/values/format.h>
#include <vorn/values/typed_value.h>

#include "objects/periods/date_rules.h"
#include "objects/periods/dates_value.h"

namespace vorn {
namespace {

WString day_text(const Date& date) {
  TypedValue day(day_pattern());
  day.assign(date);
  return format(day);
}

class StandardPeriod final
    : public DatesValue<StandardPeriod, IStandardPeriod, StandardPeriodVariant, kStandardPeriodVariantTypeId, 2> {
 public:
  static const TypeTable kType;
  static constexpr const char* kFieldDescriptions[] = {"IDS_STANDARDPERIOD_VARIANT", "IDS_STANDARDPERIOD_BEGINDATE",
                                                       "IDS_STANDARDPERIOD_ENDDATE"};

  Date getStartDate() override { return range().start; }
  void setStartDate(const Date& date) override { becomeCustom({date, getEndDate()}); }
  Date getEndDate() override { return range().end; }
  void setEndDate(const Date& date) override { becomeCustom({getStartDate(), date}); }
  Date calcStartDate(const Date& base) override { return range(base).start; }
  Date calcEndDate(const Date& base) override { return range(base).end; }

  void fixDates() {
    const auto [start, end] = range();
    dates_ = {start, end};
  }

  bool customDatesEqual(IStandardPeriod& other) const {
    return range() == DateRange{other.getStartDate(), other.getEndDate()};
  }

  int32_t customHash() const {
    const auto [start, end] = range();
    return static_cast<int32_t>(5 * static_cast<uint32_t>(start.hash()) + static_cast<uint32_t>(end.hash()));
  }

  void addCustomDates(KeyHasher& hash) const {
    const auto [start, end] = range();
    hash.addInteger(start.getTicks()).addInteger(end.getTicks());
  }

  WString customText() const {
    const auto [start, end] = range();
    const WString from = day_text(start);
    const WString till = day_text(end);
    return from.empty() && till.empty() ? WString() : from + u" - " + till;
  }

 private:
  DateRange range(const Date& base = {}) const {
    const auto& [start, end] = dates_;
    if (isCustom()) return {start.begOfDay(), end.isEmpty() ? end : end.endOfDay()};
    return apply_rule(variant_, base).value_or(DateRange{start, end});
  }

  void startWithDates(const Converted<Date>& start, const Converted<Date>& end) {
    setStartDate(start);
    setEndDate(end);
  }

  void assignStartDate(const GenericValue& value) { setStartDate(get_date(value)); }
  void assignEndDate(const GenericValue& value) { setEndDate(get_date(value)); }
};

constinit const TypeTable StandardPeriod::kType{
    .name = kStandardPeriodTerm,
    .id = kStandardPeriodTypeId,
    .instanceId = kStandardPeriodValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_STANDARDPERIODTYPE",
    .constructors =
        {
            {constructor<&StandardPeriod::startWithVariant>,
             {required(kStandardPeriodPeriodVariantTerm, kStandardPeriodVariantTypeId)}},
            {constructor<&StandardPeriod::startWithDates>,
             {required({u"Beginning of period", u"НачалоПериода"}, kDateTypeId),
              required({u"End of period", u"ОкончаниеПериода"}, kDateTypeId)}},
            {},
        },
    .properties =
        {
            {kStandardPeriodPeriodVariantTerm, kStandardPeriodVariantTypeId, getter<&StandardPeriod::variantItem>,
             setter<&StandardPeriod::setVariantItem>},
            {kStandardPeriodStartDateTerm, kDateTypeId, getter<&StandardPeriod::getStartDate>,
             setter<&StandardPeriod::assignStartDate>},
            {kStandardPeriodEndDateTerm, kDateTypeId, getter<&StandardPeriod::getEndDate>,
             setter<&StandardPeriod::assignEndDate>},
        },
};

const ScriptClass<StandardPeriod, DatesType<StandardPeriod>> kStandardPeriodClass;

}  // namespace
}  // namespace vorn
