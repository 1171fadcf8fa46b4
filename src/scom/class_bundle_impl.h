#pragma once

#include <memory>

#include <boost/container/flat_set.hpp>

#include <halvo/vector.h>
#include <vorn/text/compare.h>

#include "scom/class_record.h"
#include "scom/flat_hash_map.h"

namespace vorn {

class ClassBundleImpl final : public Implements<ClassBundleImpl, SCOM_ClassBundleControl, SCOM_ClassRegistrar> {
 public:
  ClassBundleImpl(SCOM_ClassBundle* parent, ClassBundleSearchStrategy strategy);
  ~ClassBundleImpl();

  SCOM_ClassBundle* parent() override { return parent_.get(); }
  void setParent(SCOM_ClassBundle* parent) override { parent_.reset(parent); }

  bool hasClass(const GUID& clsid) override;
  bool createInstanceByName(std::u16string_view name, const GUID& iid, void** out) override;
  bool createInstance(const GUID& clsid, const GUID& iid, void** out) override;
  bool createAggregated(const GUID& clsid, IUnknown* outer, IUnknown** out) override;
  halvo::Vector<WString> namesOfClass(const GUID& clsid) override;
  halvo::Vector<GUID> classesOfCategory(const GUID& category) override;
  halvo::Vector<GUID> categoriesOfClass(const GUID& clsid) override;
  bool implementsCategory(const GUID& clsid, const GUID& category) override;
  CString classModule(const GUID& clsid) override;

  void registerClass(const GUID& clsid, IClassFactory* factory, ClassKind kind, const char* moduleName) override;
  bool revokeClass(const GUID& clsid) override;
  void registerName(const GUID& clsid, std::u16string_view name) override;
  void revokeName(std::u16string_view name) override;
  void registerCategory(const GUID& clsid, const GUID& category) override;

  void rewriteFactory(const GUID& clsid, IClassFactory* factory);

 private:
  using RecordPtr = std::shared_ptr<ClassRecord>;

  ClassRecord* find(const GUID& clsid) const;
  bool parentHas(const GUID& clsid) const { return parent_ && parent_->hasClass(clsid); }

  /// Whether the parent describes the class in this bundle's place.
  bool parentDescribes(const GUID& clsid) const;

  /// Creates through the parent or through `record`, whichever the strategy prefers.
  template <class Own, class Parent>
  bool createByStrategy(ClassRecord* record, Own own, Parent parent);

  InterfacePtr<SCOM_ClassBundle> parent_;
  ClassBundleSearchStrategy strategy_;
  FlatHashMap<GUID, RecordPtr> records_;
  halvo::Vector<RecordPtr> order_;
  FlatHashMap<WString, RecordPtr, HashNocase, CompareNocase> names_;
  FlatHashMap<GUID, boost::container::flat_set<GUID, std::less<GUID>, halvo::Allocator<GUID>>> categories_;
};

}  // namespace vorn
