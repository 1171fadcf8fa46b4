#include <vorn/objects/standard_beginning_date.h>

#include "objects/periods/date_rules.h"
#include "objects/periods/dates_value.h"

namespace vorn {
namespace {

class StandardBeginningDate final
    : public DatesValue<StandardBeginningDate, IStandardBeginningDate, StandardBeginningDateVariant,
                        kStandardBeginningDateVariantTypeId, 1> {
 public:
  static const TypeTable kType;
  static constexpr const char* kFieldDescriptions[] = {"IDS_STANDARDBEGINNINGDATE_VARIANT",
                                                       "IDS_STANDARDBEGINNINGDATE_DATE"};

  Date getDate() override { return calcDate({}); }
  void setDate(const Date& date) override { becomeCustom({date}); }
  Date calcDate(const Date& base) override { return apply_rule(variant_, base).value_or(customDate()); }

  bool getDate(Date& out) override {
    out = getDate();
    return true;
  }

  void fixDates() { dates_ = {getDate()}; }
  bool customDatesEqual(IStandardBeginningDate& other) const { return customDate() == other.getDate(); }
  int32_t customHash() const { return customDate().hash(); }
  void addCustomDates(KeyHasher& hash) const { hash.addInteger(customDate().getTicks()); }
  WString customText() const { return to_string(Value(customDate())); }

 private:
  const Date& customDate() const { return dates_.front(); }

  static bool startsWithVariant(const Arguments& args) { return isVariantItem(*args.front()); }
  void startWithDate(const Converted<Date>& date) { setDate(date); }

  Date date() { return getDate(); }
  void assignDate(const GenericValue& value) { setDate(get_date(value)); }
};

constinit const TypeTable StandardBeginningDate::kType{
    .name = kStandardBeginningDateTerm,
    .id = kStandardBeginningDateTypeId,
    .instanceId = kStandardBeginningDateValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_STANDARDBEGINNINGDATETYPE",
    .constructors =
        {
            {.body = constructor<&StandardBeginningDate::startWithVariant>,
             .params = {required(kStandardBeginningDateDateVariantTerm, kStandardBeginningDateVariantTypeId)},
             .when = startsWithVariant},
            {constructor<&StandardBeginningDate::startWithDate>,
             {required(kStandardBeginningDateDateTerm, kDateTypeId).shownOptional()}},
            {},
        },
    .properties =
        {
            {kStandardBeginningDateDateVariantTerm, kStandardBeginningDateVariantTypeId,
             getter<&StandardBeginningDate::variantItem>, setter<&StandardBeginningDate::setVariantItem>},
            {kStandardBeginningDateDateTerm, kDateTypeId, getter<&StandardBeginningDate::date>,
             setter<&StandardBeginningDate::assignDate>},
        },
};

const ScriptClass<StandardBeginningDate, DatesType<StandardBeginningDate>> kStandardBeginningDateClass;

}  // namespace
}  // namespace vorn
