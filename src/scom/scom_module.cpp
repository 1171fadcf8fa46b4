/*
 * Brings a module's classes, names, categories, resources and services into a process and takes
 * them out again, by walking the linked list of class map entries. The load phase checks the
 * version, registers the classes and then starts the services; any other phase stops the services
 * and then revokes the classes. Factories can also be fetched directly by CLSID.
 */
#include <algorithm>

#include <tsu/utf8.h>
#include <vorn/errors/exceptions.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/components.h>
#include <vorn/scom/scom_module.h>
#include <vorn/scom/scom_process.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

/// `text` if it can be a module's name or version, else `substitute`.
std::string_view checked(const char* text, std::string_view substitute) {
  // Null, or a single character outside this set, selects the substitute: "core-1.2" is kept,
  // "core 1" is replaced because of the space.
  constexpr std::string_view kAllowed = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-.";
  return text && std::string_view(text).find_first_not_of(kAllowed) == std::string_view::npos ? text : substitute;
}

void register_class(const ClassMapEntry& entry, SCOM_ClassRegistrar& registrar, const char* moduleName) {
  if (const auto factory = entry.factory()) {
    registrar.registerClass(entry.clsid(), factory.get(), entry.kind(), moduleName);
  }
  for (const GUID& category : entry.traits().categories) registrar.registerCategory(entry.clsid(), category);
  for (std::u16string_view name : entry.traits().names) registrar.registerName(entry.clsid(), name);
}

}  // namespace

void SCOM_Module::initialize() noexcept {
  if (std::exchange(initialized_, true)) return;
  for (auto* entry = classMap_; entry; entry = entry->next_) entry->objectMain(true);
}

void SCOM_Module::cleanup() noexcept {
  // Factories are released in any case, but objectMain(false) is called only to match an earlier
  // objectMain(true).
  const bool initialized = std::exchange(initialized_, false);
  for (auto* entry = classMap_; entry; entry = entry->next_) {
    entry->releaseFactory();
    if (initialized) entry->objectMain(false);
  }
}

void SCOM_Module::registerAll(SCOM_Process* process, SCOM_ClassRegistrar* registrar) {
  // Throws on a mismatch, and stands first so that nothing has been registered by then.
  checkVersion(*process);
  process->addResourceBundle(resources_);
  for (auto* entry = classMap_; entry; entry = entry->next_) register_class(*entry, *registrar, name_);
  // Started only after the whole class map is registered, since a service's own factory must be
  // known, and a starting service may need other classes of the module.
  for (const ClassMapEntry* service : services()) process->registerService(service->clsid(), service->serviceIid());
}

void SCOM_Module::revokeAll(SCOM_Process* process, SCOM_ClassRegistrar* registrar) {
  if (process) process->removeResourceBundle(resources_);
  for (auto* entry = classMap_; entry; entry = entry->next_) registrar->revokeClass(entry->clsid());
}

void SCOM_Module::handlePhase(SCOM_Process* process, SCOM_ClassRegistrar* registrar, ComponentPhase phase) {
  if (phase == ComponentPhase::Load) return registerAll(process, registrar);
  const auto started = services();
  // Stops services in the reverse of their starting order: A, B, C end as C, B, A. A service can
  // thus rely on those started before it until it has stopped.
  for (auto service = started.rbegin(); service != started.rend(); ++service) {
    process->revokeService((*service)->clsid());
  }
  revokeAll(process, registrar);
}

HRESULT SCOM_Module::getClassObject(const GUID& clsid, IClassFactory** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (auto* entry = classMap_; entry; entry = entry->next_) {
    if (entry->clsid() != clsid) continue;
    *out = entry->factory().detach();
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

void SCOM_Module::Lock() noexcept { ModuleLock::lock(); }

void SCOM_Module::Unlock() noexcept { ModuleLock::unlock(); }

std::vector<const ClassMapEntry*> SCOM_Module::services() const {
  std::vector<const ClassMapEntry*> services;
  for (auto* entry = classMap_; entry; entry = entry->next_) {
    // A service class without an interface ID is registered like the rest but isn't started here.
    if (entry->kind() == ClassKind::Service && entry->serviceIid() != kNullGuid) services.push_back(entry);
  }
  // The walk meets the last defined entry first, so C, B, A turns into A, B, C.
  if (serviceOrder_ == ServiceOrder::FirstDefinedFirst) std::ranges::reverse(services);
  return services;
}

void SCOM_Module::checkVersion(SCOM_Process& process) const {
  const CString required = process.getVersion();
  // The first module to load sets the version for the process, and every later one must match it
  // exactly: after "1.2", "1.2.0" is refused.
  if (required.empty()) return process.setVersion(CString::viewOf(version_), CString::viewOf(name_));

  const std::string_view version = checked(version_, "");
  if (version == std::string_view(required)) return;

  // The component loader puts the library's name in place of the "%s".
  const std::string_view name = checked(name_, "%s");
  const WString text =
      format_own_wstring("IDS_ERROR_BADVER", tsu::from_utf8(name).c_str(), tsu::from_utf8(version).c_str(),
                         tsu::from_utf8(process.getVersion2()).c_str(), tsu::from_utf8(required).c_str());
  throw VersionException(text, required, nullptr, nullptr);
}

}  // namespace vorn
