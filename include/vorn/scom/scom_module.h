#pragma once

#include <cstdint>
#include <vector>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>
#include <vorn/scom/platform_version.h>

namespace vorn {

class ClassMapEntry;
class SCOM_ResourceBundle;
enum class ComponentPhase : int32_t;
struct SCOM_ClassRegistrar;
struct SCOM_Process;

/// The order in which the services of a module start, by the construction of their entries. They end in reverse.
enum class ServiceOrder { LastDefinedFirst, FirstDefinedFirst };

/// What a library or a host program registers with a process: its name, its class map and its resource bundle.
class VORN_API SCOM_Module {
 public:
  /// Keeps the pointers. The version defaults to that of the headers that the module is compiled with.
  constexpr explicit SCOM_Module(const char* name, SCOM_ResourceBundle* resources = nullptr,
                                 const char* version = kPlatformVersion) noexcept
      : name_(name), version_(version), resources_(resources) {}

  SCOM_Module(const SCOM_Module&) = delete;
  SCOM_Module& operator=(const SCOM_Module&) = delete;

  const char* name() const noexcept { return name_; }
  const char* version() const noexcept { return version_; }
  SCOM_ResourceBundle* resourceBundle() const noexcept { return resources_; }
  void setResourceBundle(SCOM_ResourceBundle* resources) noexcept { resources_ = resources; }
  void setServiceOrder(ServiceOrder order) noexcept { serviceOrder_ = order; }

  /// Tells every class that the module starts. Only needed if one of them has an `objectMain`.
  void initialize() noexcept;

  /// Retires the class factories, which create nothing more, and after initialize() tells every class of the end.
  void cleanup() noexcept;

  /// Registers the resource bundle and every class, then starts the services. The first module fixes the platform
  /// version of the process; one with another version registers nothing and throws VersionException.
  void registerAll(SCOM_Process* process, SCOM_ClassRegistrar* registrar);

  /// Revokes every class and, if `process` isn't null, the resource bundle. Services that are running stay.
  void revokeAll(SCOM_Process* process, SCOM_ClassRegistrar* registrar);

  /// All that a usual SCOM_Main has to do: registerAll() on loading; on unloading, stop the services and revokeAll().
  void handlePhase(SCOM_Process* process, SCOM_ClassRegistrar* registrar, ComponentPhase phase);

  /// Stores a counted reference to the factory of one of the module's classes, or gives CLASS_E_CLASSNOTAVAILABLE.
  HRESULT getClassObject(const GUID& clsid, IClassFactory** out) noexcept;

  /// Take and drop a ModuleLock by hand.
  static void Lock() noexcept;
  static void Unlock() noexcept;

 private:
  friend class ClassMapEntry;

  std::vector<const ClassMapEntry*> services() const;
  void checkVersion(SCOM_Process& process) const;

  const char* name_;
  const char* version_;
  SCOM_ResourceBundle* resources_;
  const ClassMapEntry* classMap_ = nullptr;
  ServiceOrder serviceOrder_ = ServiceOrder::LastDefinedFirst;
  bool initialized_ = false;
};

/// The module of the library or program that the calling code is linked into. Each one that has classes defines it
/// once:
///
///     vorn::SCOM_Module& vorn::this_module() noexcept {
///       static constinit SCOM_Module module{"greeter"};
///       return module;
///     }
[[gnu::visibility("hidden")]] SCOM_Module& this_module() noexcept;

}  // namespace vorn
