/*
 * Adapts enumerators both ways between the platform's IEnumValue and automation's IEnumVARIANT.
 * Each wrapper is registered under the object it wraps, so a lookup can find it again, and takes
 * itself out of the registry in finalRelease. Calls from automation clients run inside the process
 * captured at export. Going from IEnumVARIANT to IEnumValue, an enumerator that this process
 * exported is unwrapped rather than wrapped a second time.
 */
#include <vector>

#include <vorn/automation/exported_objects.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/variant.h>

#include "automation/export_registry.h"
#include "automation/served_calls.h"

namespace vorn {
namespace {

/// Serves a platform enumerator to automation clients.
class ValueEnumVariant final : public Implements<ValueEnumVariant, IEnumVARIANT, IExportedEnum>,
                               public ExportedWrapper {
 public:
  ValueEnumVariant(IEnumValue* enumerator, const ServedProcess& served) : served_(served), enumerator_(enumerator) {}

  // The cast back from void is valid because enumvalue_to_enumvariant passes the key as an
  // IEnumValue pointer. The detached reference belongs to the caller.
  static ExportedWrapper* make(const void* key, const ServedProcess& served) {
    return vorn::make<ValueEnumVariant>(static_cast<IEnumValue*>(const_cast<void*>(key)), served).detach();
  }

  bool acquireIfAlive() noexcept override { return tryAddRef(); }
  void drop() noexcept override { InterfacePtr<IUnknown>::adopt(asUnknown()).reset(); }

  // The enumerator is the registry key, so unexport comes before it is cleared. It is cleared
  // here, not left to the member's destructor, so that its release still happens within the
  // process scope.
  void finalRelease() {
    const ProcessCallScope scope(served_);
    unexport(ExportKind::Enumerator, enumerator_.get(), served_, this);
    enumerator_ = nullptr;
  }

  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    // A null array is accepted when count is 0; next then fills nothing and returns S_OK.
    if (count && !items) return E_POINTER;
    return in_process(served_, [&] { return next(count, items, fetched); });
  }
  HRESULT Skip(ULONG count) override {
    return in_process(served_, [&] { return enumerator_->skip(count) ? S_OK : S_FALSE; });
  }
  HRESULT Reset() override {
    return in_process(served_, [&] { return enumerator_->reset() ? S_OK : S_FALSE; });
  }
  HRESULT Clone(IEnumVARIANT** out) override {
    if (!out) return E_POINTER;
    return in_process(served_, [&] {
      IEnumValue* copy = nullptr;
      if (!enumerator_->clone(&copy) || !copy) return E_FAIL;
      // Takes over the reference that clone returned; it is dropped on leaving, after the new
      // wrapper has its own.
      const InterfacePtr<IEnumValue> held = InterfacePtr<IEnumValue>::adopt(copy);
      *out = enumvalue_to_enumvariant(held.get()).detach();
      return S_OK;
    });
  }

  IEnumValue* getEnum() override { return enumerator_.get(); }
  SCOM_ProcessData* getProcessData() override { return served_.data(); }
  Process* getProcess() override { return served_.process(); }

 private:
  // Stops early when the enumerator runs out: asked for 5 with 3 left, it fills 3 items, reports 3
  // through fetched if given, and returns S_FALSE.
  HRESULT next(ULONG count, VARIANT* items, ULONG* fetched) {
    ULONG filled = 0;
    for (; filled < count; ++filled) {
      Value value;
      if (!enumerator_->next(value)) break;
      OwnedVariant item;
      if (failed(converting([&] { value_to_variant_val(value, item.get()); }))) {
        // The items already filled go with the failure.
        for (ULONG i = 0; i < filled; ++i) const OwnedVariant dropped(items[i]);
        return E_FAIL;
      }
      // Ownership passes to the caller's array only after the conversion has succeeded.
      items[filled] = item.release();
    }
    if (fetched) *fetched = filled;
    return filled == count ? S_OK : S_FALSE;
  }

  ServedProcess served_;
  InterfacePtr<IEnumValue> enumerator_;
};

/// Reads a client's enumerator for platform code.
class VariantEnumValue final : public Implements<VariantEnumValue, IEnumValue, IVariantEnumHolder>,
                               public RegisteredWrapper {
 public:
  bool acquireIfAlive() noexcept override { return tryAddRef(); }

  void finalRelease() { client_enumerators().remove(identity_, this); }

  bool clone(IEnumValue** out) override {
    IEnumVARIANT* copy = nullptr;
    if (source_->Clone(&copy) != S_OK || !copy) return false;
    const InterfacePtr<IEnumVARIANT> held = InterfacePtr<IEnumVARIANT>::adopt(copy);
    *out = enumvariant_to_enumvalue(held.get(), typeCache_).detach();
    return true;
  }

  bool next(GenericValue& out) override {
    OwnedVariant item;
    ULONG fetched = 0;
    // Anything but S_OK with exactly one item ends the enumeration, a failure of the client's
    // enumerator included.
    if (source_->Next(1, item.out(), &fetched) != S_OK || fetched != 1) return false;
    variant_to_value(item.get(), out, 0, typeCache_);
    return true;
  }

  bool reset() override { return source_->Reset() == S_OK; }
  bool skip(uint32_t count) override { return source_->Skip(count) == S_OK; }

  // Must run before any other method, since they use source_ unchecked; the factory in
  // enumvariant_to_enumvalue does so.
  void attach(IEnumVARIANT* source, IUnknown* identity, bool typeCache) override {
    source_ = InterfacePtr<IEnumVARIANT>(source);
    identity_ = identity;
    typeCache_ = typeCache;
  }
  IEnumVARIANT* getEnumVariant() override { return source_.get(); }

 private:
  InterfacePtr<IEnumVARIANT> source_;
  // Not counted: source_ keeps the same object alive. Needed as the key for removal.
  IUnknown* identity_ = nullptr;
  bool typeCache_ = true;
};

}  // namespace

InterfacePtr<IEnumVARIANT> enumvalue_to_enumvariant(IEnumValue* enumerator, SCOM_ProcessData* data) {
  if (!enumerator) return nullptr;
  const ServedProcess served(data);
  // The downcast relies on every export of kind Enumerator being a ValueEnumVariant.
  auto* wrapper = static_cast<ValueEnumVariant*>(
      find_or_export(ExportKind::Enumerator, enumerator, served, &ValueEnumVariant::make));
  return InterfacePtr<IEnumVARIANT>::adopt(wrapper);
}

InterfacePtr<IEnumValue> enumvariant_to_enumvalue(IEnumVARIANT* enumerator, bool typeCache) {
  if (!enumerator) return nullptr;
  if (const auto exported = query<IExportedEnum>(enumerator);
      exported && exported->getProcessData() == current_process_data())
    return InterfacePtr<IEnumValue>(exported->getEnum());
  if (auto own = query<IEnumValue>(enumerator)) return own;
  // COM gives the same IUnknown pointer for an object whichever interface is asked, so it serves
  // as the registry key.
  const auto identity = query<IUnknown>(enumerator);
  return client_enumerators().findOrMake<VariantEnumValue>(identity.get(), [&] {
    auto made = make<VariantEnumValue>();
    made->attach(enumerator, identity.get(), typeCache);
    return made;
  });
}

}  // namespace vorn
