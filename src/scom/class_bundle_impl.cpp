#include "scom/class_bundle_impl.h"

#include <algorithm>

namespace vorn {
namespace {

/// Room for the classes of every module of the platform.
constexpr size_t kExpectedClasses = 10000;

std::shared_ptr<ClassRecord> make_record(const GUID& clsid, IClassFactory* factory, ClassKind kind,
                                         CString moduleName) {
  return std::allocate_shared<ClassRecord>(halvo::Allocator<ClassRecord>(), clsid, factory, kind,
                                           std::move(moduleName));
}

}  // namespace

InterfacePtr<SCOM_ClassRegistrar> create_SCOM_class_bundle(SCOM_ClassBundle* parent,
                                                           ClassBundleSearchStrategy strategy) {
  return make<ClassBundleImpl>(parent, strategy);
}

ClassBundleImpl::ClassBundleImpl(SCOM_ClassBundle* parent, ClassBundleSearchStrategy strategy)
    : parent_(parent), strategy_(strategy) {
  records_.reserve(kExpectedClasses);
  order_.reserve(kExpectedClasses);
}

ClassBundleImpl::~ClassBundleImpl() {
  for (const RecordPtr& record : order_) record->disposeSingleObject();
}

ClassRecord* ClassBundleImpl::find(const GUID& clsid) const {
  const auto found = records_.find(clsid);
  return found != records_.end() ? found->second.get() : nullptr;
}

bool ClassBundleImpl::parentDescribes(const GUID& clsid) const {
  return (strategy_ == ClassBundleSearchStrategy::ParentFirst || !find(clsid)) && parentHas(clsid);
}

template <class Own, class Parent>
bool ClassBundleImpl::createByStrategy(ClassRecord* record, Own own, Parent parent) {
  const bool askParent = parent_ && (!record || strategy_ == ClassBundleSearchStrategy::ParentFirst);
  return (askParent && parent()) || (record && own());
}

bool ClassBundleImpl::hasClass(const GUID& clsid) { return parentHas(clsid) || find(clsid); }

bool ClassBundleImpl::createInstanceByName(std::u16string_view name, const GUID& iid, void** out) {
  *out = nullptr;
  const auto found = names_.find(name);
  ClassRecord* record = found != names_.end() ? found->second.get() : nullptr;
  return createByStrategy(
      record, [&] { return record->create(iid, out); }, [&] { return parent_->createInstanceByName(name, iid, out); });
}

bool ClassBundleImpl::createInstance(const GUID& clsid, const GUID& iid, void** out) {
  *out = nullptr;
  ClassRecord* record = find(clsid);
  return createByStrategy(
      record, [&] { return record->create(iid, out); }, [&] { return parent_->createInstance(clsid, iid, out); });
}

bool ClassBundleImpl::createAggregated(const GUID& clsid, IUnknown* outer, IUnknown** out) {
  InterfacePtr<IUnknown>::adopt(std::exchange(*out, nullptr)).reset();
  ClassRecord* record = find(clsid);
  return createByStrategy(
      record, [&] { return record->createAggregated(outer, out); },
      [&] { return parent_->createAggregated(clsid, outer, out); });
}

halvo::Vector<WString> ClassBundleImpl::namesOfClass(const GUID& clsid) {
  if (parentHas(clsid)) return parent_->namesOfClass(clsid);
  const ClassRecord* record = find(clsid);
  return record ? record->names : halvo::Vector<WString>();
}

halvo::Vector<GUID> ClassBundleImpl::classesOfCategory(const GUID& category) {
  halvo::Vector<GUID> classes = parent_ ? parent_->classesOfCategory(category) : halvo::Vector<GUID>();
  if (const auto own = categories_.find(category); own != categories_.end()) {
    classes.insert(classes.end(), own->second.begin(), own->second.end());
  }
  if (strategy_ == ClassBundleSearchStrategy::OwnFirst) {
    std::sort(classes.begin(), classes.end());
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
  }
  return classes;
}

halvo::Vector<GUID> ClassBundleImpl::categoriesOfClass(const GUID& clsid) {
  if (parentDescribes(clsid)) return parent_->categoriesOfClass(clsid);
  const ClassRecord* record = find(clsid);
  return record ? halvo::Vector<GUID>(record->categories.begin(), record->categories.end()) : halvo::Vector<GUID>();
}

bool ClassBundleImpl::implementsCategory(const GUID& clsid, const GUID& category) {
  if (parent_ && parent_->implementsCategory(clsid, category)) return true;
  const auto own = categories_.find(category);
  return own != categories_.end() && own->second.contains(clsid);
}

CString ClassBundleImpl::classModule(const GUID& clsid) {
  if (parentDescribes(clsid)) return parent_->classModule(clsid);
  const ClassRecord* record = find(clsid);
  return record ? record->moduleName() : CString();
}

void ClassBundleImpl::registerClass(const GUID& clsid, IClassFactory* factory, ClassKind kind, const char* moduleName) {
  if (kind == ClassKind::Service || find(clsid)) return;
  order_.push_back(make_record(clsid, factory, kind, CString(moduleName)));
  records_.emplace(clsid, order_.back());
}

bool ClassBundleImpl::revokeClass(const GUID& clsid) {
  const auto found = records_.find(clsid);
  if (found == records_.end()) return false;
  const RecordPtr record = found->second;

  record->disposeSingleObject();
  // By class and not by the record's own lists, which rewriteFactory() empties: nothing may lead to a revoked factory.
  boost::unordered::erase_if(names_, [&](const auto& entry) { return entry.second->clsid() == clsid; });
  boost::unordered::erase_if(categories_,
                             [&](auto& entry) { return entry.second.erase(clsid) && entry.second.empty(); });
  std::erase(order_, record);
  records_.erase(clsid);
  return true;
}

void ClassBundleImpl::registerName(const GUID& clsid, std::u16string_view name) {
  const auto found = records_.find(clsid);
  if (found == records_.end()) return;
  const auto [entry, added] = names_.try_emplace(WString(name), found->second);
  if (added) found->second->names.push_back(entry->first);
}

void ClassBundleImpl::revokeName(std::u16string_view name) {
  const auto found = names_.find(name);
  if (found == names_.end()) return;
  std::erase(found->second->names, found->first);
  names_.erase(found);
}

void ClassBundleImpl::registerCategory(const GUID& clsid, const GUID& category) {
  ClassRecord* record = find(clsid);
  if (record && record->categories.insert(category).second) categories_[category].insert(clsid);
}

void ClassBundleImpl::rewriteFactory(const GUID& clsid, IClassFactory* factory) {
  const auto found = records_.find(clsid);
  if (found == records_.end() || found->second->hasSingleObject()) return;
  const RecordPtr old = found->second;
  found->second = make_record(clsid, factory, old->kind(), old->moduleName());
  std::ranges::replace(order_, old, found->second);
}

}  // namespace vorn
