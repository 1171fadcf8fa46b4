#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

struct SCOM_ClassRegistrar;
struct SCOM_Process;

/// Why a component library's SCOM_Main is called.
enum class ComponentPhase : int32_t {
  Load = 0,    ///< The first load through a process: register the classes.
  Unload = 1,  ///< That process's last load is undone, or the process shuts down: withdraw them.
};

/// The file name of the component library `name`.
VORN_API WString get_lib_file_name(std::string_view name);

/// From now on a process that ends leaves its component libraries in memory.
VORN_API void disable_scom_component_module_unload() noexcept;

/// Keeps the component libraries of `process` in memory while the result lives, even past the process's end. Empty for
/// a null process or one that has let go of its libraries.
VORN_API std::shared_ptr<void> hold_component_libraries(SCOM_Process* process) noexcept;

/// The place of a code address.
struct LoadedModule {
  CString name;      ///< The module's file name, without its folder.
  uintptr_t offset;  ///< From the module's base address.
  bool foreign;      ///< The module lies outside the folder of the component libraries.
};

/// Finds the module that contains `address`. Finds nothing unless the current process has loaded a component library.
VORN_API std::optional<LoadedModule> find_loaded_module(uintptr_t address);

}  // namespace vorn

/// The entry point that a component library defines; most only call `vorn::this_module().handlePhase()` with the same
/// arguments. The result is ignored: a load fails when the entry point throws.
extern "C" [[gnu::visibility("default")]] int32_t SCOM_Main(vorn::SCOM_Process* process,
                                                            vorn::SCOM_ClassRegistrar* registrar,
                                                            vorn::ComponentPhase phase);
