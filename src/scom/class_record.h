#pragma once

#include <atomic>

#include <halvo/set.h>
#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/scom/class_bundle.h>

namespace vorn {

/// Asks a factory for a new object. Throws std::bad_alloc if memory ran out; every other failure gives false.
bool create_through(IClassFactory* factory, IUnknown* outer, const GUID& iid, void** out);

/// Asks a factory for the IUnknown of a new object, as create_through() does; null on failure.
InterfacePtr<IUnknown> create_unknown(IClassFactory* factory, IUnknown* outer);

/// What a class bundle knows of one class, and the owner of the class's single object.
class ClassRecord {
 public:
  ClassRecord(const GUID& clsid, IClassFactory* factory, ClassKind kind, CString moduleName)
      : clsid_(clsid), factory_(factory), kind_(kind), moduleName_(std::move(moduleName)) {}
  ~ClassRecord();

  const GUID& clsid() const noexcept { return clsid_; }
  ClassKind kind() const noexcept { return kind_; }
  const CString& moduleName() const noexcept { return moduleName_; }
  bool hasSingleObject() const noexcept { return single_.load(std::memory_order_acquire) != nullptr; }

  bool create(const GUID& iid, void** out);
  bool createAggregated(IUnknown* outer, IUnknown** out);

  /// Destroys the single object if it is of the sort that doesn't count its references.
  void disposeSingleObject() noexcept;

  halvo::Vector<WString> names;
  halvo::Set<GUID> categories;

 private:
  IUnknown* singleObject();

  GUID clsid_;
  InterfacePtr<IClassFactory> factory_;
  ClassKind kind_;
  CString moduleName_;
  std::atomic<IUnknown*> single_ = nullptr;
};

}  // namespace vorn
