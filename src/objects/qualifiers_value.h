#pragma once

#include <vorn/objects/qualifiers_values.h>
#include <vorn/values/interfaces.h>

namespace vorn {

/// New qualifier values holding `record`, made through the current process; null without one.
InterfacePtr<IValue> create_qualifiers_value(const NumericQualifiers& record);
InterfacePtr<IValue> create_qualifiers_value(const StringQualifiers& record);
InterfacePtr<IValue> create_qualifiers_value(const DateQualifiers& record);
InterfacePtr<IValue> create_qualifiers_value(const BinaryQualifiers& record);

}  // namespace vorn
