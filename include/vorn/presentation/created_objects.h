#pragma once

#include <vorn/base/com/interface_ptr.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumeration.h>
#include <vorn/values/interfaces.h>

// Objects of a class made through the current process with a fixed interface: the type object of a script type and
// the enumeration objects. Each is empty on a thread without a process or when the class can't be made.

namespace vorn {

inline InterfacePtr<IType> create_object_fd7b6cc0(const GUID& clsid) { return create_instance<IType>(clsid); }

inline InterfacePtr<IEnumValFactory> create_object_a89a27ea(const GUID& clsid) {
  return create_instance<IEnumValFactory>(clsid);
}

inline InterfacePtr<IEnumValType> create_object_53e74331(const GUID& clsid) {
  return create_instance<IEnumValType>(clsid);
}

}  // namespace vorn
