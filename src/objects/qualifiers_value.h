#pragma once

#include <vorn/objects/qualifiers_values.h>
#include <vorn/values/interfaces.h>

#include "values/key_hash.h"

namespace vorn {

/// New qualifier values holding `record`, made through the current process; null without one.
InterfacePtr<IValue> create_qualifiers_value(const NumericQualifiers& record);
InterfacePtr<IValue> create_qualifiers_value(const StringQualifiers& record);
InterfacePtr<IValue> create_qualifiers_value(const DateQualifiers& record);
InterfacePtr<IValue> create_qualifiers_value(const BinaryQualifiers& record);

/// Each field that the record's equality compares.
inline void add_key_fields(KeyHasher& hash, const NumericQualifiers& record) noexcept {
  hash.addInteger(record.length() | uint64_t{record.precision()} << 32).addInteger(record.positive() ? 1 : 0);
}
template <class Unit>
void add_key_fields(KeyHasher& hash, const LengthQualifiers<Unit>& record) noexcept {
  hash.addInteger(record.length() | uint64_t{record.allowedLength() ? 1U : 0U} << 32);
}
inline void add_key_fields(KeyHasher& hash, const DateQualifiers& record) noexcept {
  hash.addInteger(static_cast<uint32_t>(record.fractions()));
}

}  // namespace vorn
