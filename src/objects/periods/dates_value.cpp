#include "objects/periods/dates_value.h"

#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>

namespace vorn {

Date get_date(const GenericValue& value) {
  Date date;
  if (!value.getDate(date)) property_type_mismatch();
  return date;
}

TypeDomainPattern day_pattern() {
  TypeDomainPattern pattern(kDateTypeId);
  pattern.setDateQualifiers(DateQualifiers(DateQualifiers::kDate));
  return pattern;
}

int32_t PropertyFields::getFieldCount() { return static_cast<int32_t>(descriptionKeys().size()); }

ValueFieldRecord PropertyFields::getField(uint32_t position) {
  return position < descriptionKeys().size() ? ValueFieldRecord(static_cast<int32_t>(position)) : kWholeValueField;
}

bool PropertyFields::describeField(const ValueFieldRecord& field, ValueFieldInfo& info) {
  if (field.id() < 0 || field.id() >= getFieldCount()) return false;
  const Property& property = std::data(describedTable().properties)[field.id()];
  info = {property.name.english, property.name.russian, load_own_wstring(descriptionKeys()[field.id()]),
          TypeDomainPattern(property.types.ids())};
  if (info.types == kDateTypeId) info.types = day_pattern();
  return true;
}

InterfacePtr<IValueFieldInfo> create_standard_period_type_object(const GUID& clsid) {
  return create_instance<IValueFieldInfo>(clsid);
}

}  // namespace vorn
