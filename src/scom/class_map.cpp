#include <new>

#include <vorn/scom/class_map.h>

namespace vorn {
namespace {

/// Counted and on the heap rather than a part of its entry, which it may outlive: a process that a static object owns
/// ends after the statics of its component libraries.
class ClassFactory final : public Implements<ClassFactory, IClassFactory> {
 public:
  explicit ClassFactory(const ClassMapEntry& entry) noexcept : entry_(&entry) {}

  void forgetEntry() noexcept { entry_ = nullptr; }

  HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const ClassMapEntry* entry = entry_;
    if (!entry) return CLASS_E_CLASSNOTAVAILABLE;
    if (outer && iid != IUnknown::kIid) return CLASS_E_NOAGGREGATION;
    if (!outer && entry->traits().aggregatedOnly) return E_FAIL;
    try {
      return entry->createInstance(outer, iid, out);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT LockServer(bool lock) override {
    lock ? SCOM_Module::Lock() : SCOM_Module::Unlock();
    return S_OK;
  }

 private:
  std::atomic<const ClassMapEntry*> entry_;
};

}  // namespace

ClassMapEntry::ClassMapEntry(SCOM_Module& module, const GUID& clsid, ClassKind kind, ClassTraits traits,
                             const GUID& serviceIid) noexcept
    : module_(module),
      clsid_(clsid),
      serviceIid_(serviceIid),
      kind_(kind),
      traits_(std::move(traits)),
      next_(std::exchange(module.classMap_, this)) {}

ClassMapEntry::~ClassMapEntry() {
  releaseFactory();
  const ClassMapEntry** link = &module_.classMap_;
  while (*link != this) link = &(*link)->next_;
  *link = next_;
}

InterfacePtr<IClassFactory> ClassMapEntry::factory() const noexcept {
  IClassFactory* cached = factory_.load(std::memory_order_acquire);
  if (cached) return cached;
  try {
    InterfacePtr<IClassFactory> made = make<ClassFactory>(*this);
    if (factory_.compare_exchange_strong(cached, made.get(), std::memory_order_acq_rel)) cached = made.detach();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return cached;
}

void ClassMapEntry::releaseFactory() const noexcept {
  const auto cached = InterfacePtr<IClassFactory>::adopt(factory_.exchange(nullptr, std::memory_order_acq_rel));
  if (cached) static_cast<ClassFactory&>(*cached).forgetEntry();
}

}  // namespace vorn
