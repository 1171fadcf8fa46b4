#pragma once

#include <cstdint>
#include <optional>

#include <vorn/values/interfaces.h>

namespace vorn {

/// The static type object of a primitive type; null for any other code.
IType* primitive_type(TypeCode code) noexcept;

/// The hash under which a table files a String or a Number of this module by itself, which the value keeps once it is
/// known; nullopt for a value of any other class, whatever type it reports. `code` is the type that `value` reports,
/// String or Number.
std::optional<uint32_t> kept_key_hash(IValue& value, TypeCode code) noexcept;

/// Reads the data of a primitive type's value.
InterfacePtr<IValue> read_primitive_value(TypeCode code, IInPersistenceStorage* storage);

/// The static Type value of a primitive type; null for any other GUID.
ITypeValue* find_static_type_value(const GUID& clsid) noexcept;

InterfacePtr<ITypeValue> create_type_value(const GUID& clsid);

/// What the user is told about a name or a GUID that no type has.
WString undefined_type_text(std::u16string_view name);

}  // namespace vorn
