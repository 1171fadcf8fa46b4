#include "scom/class_record.h"

#include <new>

namespace vorn {
namespace {

IBundleDisposal* disposal_of(IUnknown* object) noexcept {
  // This one interface is handed out without a reference.
  return query<IBundleDisposal>(object).detach();
}

/// Gives up the reference that the factory returned.
void discard(IUnknown* object) noexcept {
  if (IBundleDisposal* disposal = disposal_of(object)) {
    disposal->dispose();
  } else {
    InterfacePtr<IUnknown>::adopt(object).reset();
  }
}

}  // namespace

bool create_through(IClassFactory* factory, IUnknown* outer, const GUID& iid, void** out) {
  if (!factory) return false;
  const HRESULT result = factory->CreateInstance(outer, iid, out);
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
  return result == S_OK;
}

InterfacePtr<IUnknown> create_unknown(IClassFactory* factory, IUnknown* outer) {
  void* object = nullptr;
  if (!create_through(factory, outer, IUnknown::kIid, &object)) return nullptr;
  return InterfacePtr<IUnknown>::adopt(static_cast<IUnknown*>(object));
}

ClassRecord::~ClassRecord() { discard(single_.exchange(nullptr)); }

bool ClassRecord::create(const GUID& iid, void** out) {
  if (kind_ == ClassKind::PerRequest) return create_through(factory_.get(), nullptr, iid, out);
  IUnknown* object = kind_ == ClassKind::PerBundle ? singleObject() : nullptr;
  return object && object->QueryInterface(iid, out) == S_OK;
}

bool ClassRecord::createAggregated(IUnknown* outer, IUnknown** out) {
  if (kind_ != ClassKind::PerRequest) return false;
  *out = create_unknown(factory_.get(), outer).detach();
  return *out != nullptr;
}

void ClassRecord::disposeSingleObject() noexcept {
  if (disposal_of(single_.load())) discard(single_.exchange(nullptr));
}

IUnknown* ClassRecord::singleObject() {
  IUnknown* published = single_.load(std::memory_order_acquire);
  if (published) return published;

  // Made with no lock held, since a constructor may well create other objects. Of several, the first to finish wins.
  IUnknown* made = create_unknown(factory_.get(), nullptr).detach();
  if (!made || single_.compare_exchange_strong(published, made, std::memory_order_acq_rel)) return made;
  discard(made);
  return published;
}

}  // namespace vorn
