#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <halvo/vector.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/scom/components.h>
#include <vorn/scom/scom_process.h>

#include "platform/library.h"

namespace vorn {

/// Refuses a component to a process that has shut down.
[[noreturn]] void throw_too_late_to_load(std::string_view name);

/// The component libraries of one process. Its lock is recursive, so a SCOM_Main may load and unload others.
class ComponentLoader {
 public:
  ComponentLoader(SCOM_Process& process, SCOM_ClassRegistrar& registrar) noexcept
      : process_(&process), registrar_(registrar) {}

  /// Frees the libraries, unless disable_scom_component_module_unload() was called.
  ~ComponentLoader();

  /// Throws SCOM_Exception.
  ModuleHandle load(std::string_view name);
  void unload(ModuleHandle handle);

  /// Tells every library, the last loaded first, to withdraw from `classes`. Nothing can be loaded afterwards.
  void detachAll(SCOM_ClassRegistrar& classes);

  std::optional<LoadedModule> findModule(uintptr_t address);

 private:
  struct Component {
    ModuleHandle handle;
    uint32_t loads = 1;
    bool withdrawn = false;
  };

  halvo::Vector<Component>::iterator find(ModuleHandle handle);
  void introduce(ModuleHandle handle, std::string_view name);
  void withdraw(Component& component, SCOM_ClassRegistrar& classes);

  IMutexImpl mutex_;
  SCOM_Process* process_;  ///< Null once detached.
  SCOM_ClassRegistrar& registrar_;
  halvo::Vector<Component> components_;             ///< In the order of their first loads.
  std::vector<platform::MappedModule> moduleList_;  ///< Listed on demand; emptied whenever the components change.
};

}  // namespace vorn
