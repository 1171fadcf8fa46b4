#pragma once

#include <vorn/base/io/failures.h>
#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/numeric/numeric.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/script/script_class.h>

namespace vorn {

/// The base of the presentation values: `Kind` is ScriptObject or ScriptValue, `Own` the interface through which the
/// value is compared, and the value is stored under the `instanceId` of its table. `Derived` supplies
/// `bool equals(Own& other)`.
template <class Derived, template <class, class...> class Kind, class Own, class... Entries>
class OxValue : public Kind<Derived, Own, IPersistentObject, ICopyableValue, Entries...> {
 public:
  bool isEqual(IValue* other) final {
    if (other == this) return true;
    const InterfacePtr<Own> peer = query<Own>(other);
    return peer && static_cast<Derived*>(this)->equals(*peer);
  }

  const GUID& clsid() final { return Derived::kType.instanceId; }
};

/// The service of the current process; IllegalStateException on a thread without one.
inline ISystemPresentation& current_system_presentation() {
  ISystemPresentation* service = get_system_presentation();
  if (!service) throw_illegal_state();
  return *service;
}

/// The integer part, truncated toward zero and cut to 32 bits.
inline int32_t truncated_int32(const Numeric& number) noexcept { return static_cast<int32_t>(number); }

/// The whole points of a height in tenths of a point, or in pixels when negative; unsigned, so no height overflows.
inline uint32_t font_points(int32_t height) noexcept {
  const auto magnitude = static_cast<uint32_t>(height);
  return (height < 0 ? 0U - magnitude : magnitude) / 10;
}

}  // namespace vorn
