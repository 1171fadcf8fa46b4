#include "scom/service_table.h"

namespace vorn {
namespace {

constexpr size_t kExpectedServices = 1000;

}  // namespace

ServiceTable::ServiceTable() { running_.reserve(kExpectedServices); }

void ServiceTable::addClass(const GUID& clsid, IClassFactory* factory) {
  classes_.try_emplace(clsid, ServiceClass{factory});
}

bool ServiceTable::removeClass(const GUID& clsid) {
  const auto found = classes_.find(clsid);
  if (found == classes_.end() || found->second.iid != kNullGuid) return false;
  classes_.erase(found);
  return true;
}

bool ServiceTable::canStart(const GUID& clsid, const GUID& iid) const {
  const auto found = classes_.find(clsid);
  return found != classes_.end() && found->second.iid == kNullGuid && !running_.contains(iid);
}

bool ServiceTable::start(const GUID& clsid, const GUID& iid, IUnknown* process) {
  if (refused_.erase(clsid) != 0 || !canStart(clsid, iid)) return false;

  Service service;
  service.inner = create_unknown(classes_.at(clsid).factory.get(), process);
  void* served = nullptr;
  if (!service.inner || service.inner->QueryInterface(iid, &served) != S_OK) return false;
  service.served = InterfacePtr<IUnknown>::adopt(static_cast<IUnknown*>(served));

  // The constructor may have loaded components and started services of its own.
  if (!canStart(clsid, iid)) return false;
  startOrder_.push_back(clsid);
  running_.emplace(iid, std::move(service));
  classes_.at(clsid).iid = iid;
  return true;
}

bool ServiceTable::stop(const GUID& clsid) {
  const auto serviceClass = classes_.find(clsid);
  if (serviceClass == classes_.end()) {
    refused_.insert(clsid);
    return false;
  }
  if (serviceClass->second.iid == kNullGuid) return true;

  const auto found = running_.find(serviceClass->second.iid);
  if (found == running_.end()) return false;
  serviceClass->second.iid = kNullGuid;
  // Out of the table first: the destructor may look for other services.
  const Service stopped = std::move(found->second);
  running_.erase(found);
  return true;
}

void* ServiceTable::query(const GUID& iid) const {
  const auto found = running_.find(iid);
  void* served = nullptr;
  return found != running_.end() && succeeded(found->second.inner->QueryInterface(iid, &served)) ? served : nullptr;
}

void ServiceTable::shutdown() {
  while (!startOrder_.empty()) {
    const GUID clsid = startOrder_.back();
    startOrder_.pop_back();
    stop(clsid);
  }
  classes_.clear();
}

}  // namespace vorn
