#pragma once

#include <vorn/values/interfaces.h>

namespace vorn {

/// The static type object of a primitive type; null for any other code.
IType* primitive_type(TypeCode code) noexcept;

/// Reads the data of a primitive type's value.
InterfacePtr<IValue> read_primitive_value(TypeCode code, IInPersistenceStorage* storage);

/// The static Type value of a primitive type; null for any other GUID.
ITypeValue* find_static_type_value(const GUID& clsid) noexcept;

InterfacePtr<ITypeValue> create_type_value(const GUID& clsid);

}  // namespace vorn
