#pragma once

#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/script/script_class.h>

namespace vorn {

/// The base of a value that has an interface `Own`, is compared through it, and is stored under the `instanceId` of its
/// table. `Derived` supplies `bool equals(Own& other)`.
template <class Derived, class Own, class... Entries>
class StoredValue : public ScriptValue<Derived, Own, IPersistentObject, Entries...> {
 public:
  bool isEqual(IValue* other) final {
    if (other == this) return true;
    const InterfacePtr<Own> peer = query<Own>(other);
    return peer && this->derived()->equals(*peer);
  }

  const GUID& clsid() final { return Derived::kType.instanceId; }
};

}  // namespace vorn
