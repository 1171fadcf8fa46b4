#pragma once

#include <vorn/base/io/failures.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/numeric/numeric.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/script/script_class.h>

#include "presentation/values/key_fields.h"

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

/// A presentation value `V` kept with the mask of its differences from another value, which `takeDifference`
/// replaces and equality compares. The stored record is a version, the value and the mask. `Derived` has
/// `static void read(Own&, V&)`, `static void write(Own&, const V&)` and `static InterfacePtr<Own> create()`.
template <class Derived, class Own, class V, uint32_t (*Differences)(const V&, const V&)>
class MaskedValue : public OxValue<Derived, ScriptObject, Own, IOxValueDifference, IKeyFields> {
 public:
  void setDifferenceMask(uint32_t mask) override { differenceMask_ = mask; }
  uint32_t differenceMask() override { return differenceMask_; }

  void takeDifference(IUnknown* other) override {
    if (const InterfacePtr<Own> peer = query<Own>(other)) differenceMask_ = Differences(value_, valueOf(*peer));
  }

  bool equals(Own& other) { return other.differenceMask() == differenceMask_ && valueOf(other) == value_; }
  int32_t hashCode() override { return value_.hash(); }
  void addKeyFields(KeyHasher& hash) override {
    hash.addInteger(differenceMask_);
    add_key_fields(hash, value_);
  }

  InterfacePtr<IUnknown> copy() override { return from(value_, differenceMask_); }

  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.put(kRecordVersion);
    value_.serialize(out);
    out.put(differenceMask_);
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.next<uint32_t>();
    value_.deserialize(in);
    differenceMask_ = in.next<uint32_t>();
  }

  static InterfacePtr<Own> from(const V& value, uint32_t differenceMask = 0) {
    InterfacePtr<Own> made = Derived::create();
    if (made) {
      Derived::write(*made, value);
      made->setDifferenceMask(differenceMask);
    }
    return made;
  }

 protected:
  static constexpr uint32_t kRecordVersion = 1;

  static V valueOf(Own& value) {
    V out;
    Derived::read(value, out);
    return out;
  }

  V value_;
  uint32_t differenceMask_ = 0;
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
