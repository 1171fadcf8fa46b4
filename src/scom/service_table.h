#pragma once

#include <halvo/set.h>
#include <halvo/vector.h>

#include "scom/class_record.h"
#include "scom/flat_hash_map.h"

namespace vorn {

/// The service classes of a process and those of them that are running. Not locked.
class ServiceTable {
 public:
  ServiceTable();

  /// An earlier class of that ID stays.
  void addClass(const GUID& clsid, IClassFactory* factory);

  /// False if the class is unknown or running.
  bool removeClass(const GUID& clsid);

  /// SCOM_Process::registerService() and revokeService(); `process` is the service's outer object.
  bool start(const GUID& clsid, const GUID& iid, IUnknown* process);
  bool stop(const GUID& clsid);

  /// Stops the services from the last to the first and forgets the classes.
  void shutdown();

  /// The interface that a service serves, borrowed, or null.
  void* find(const GUID& iid) const noexcept {
    const auto found = running_.find(iid);
    return found != running_.end() ? found->second.served.get() : nullptr;
  }

  /// The same with a reference, asked of the service itself.
  void* query(const GUID& iid) const;

 private:
  struct ServiceClass {
    InterfacePtr<IClassFactory> factory;
    GUID iid = kNullGuid;  ///< What it serves; null while it isn't running.
  };

  struct Service {
    InterfacePtr<IUnknown> inner;   ///< Holds the object's life.
    InterfacePtr<IUnknown> served;  ///< Points into `inner`, and so is released before it.
  };

  bool canStart(const GUID& clsid, const GUID& iid) const;

  FlatHashMap<GUID, ServiceClass> classes_;
  FlatHashMap<GUID, Service> running_;
  halvo::Vector<GUID> startOrder_;
  halvo::Set<GUID> refused_;
};

}  // namespace vorn
