#include <atomic>

#include <unicode/uclean.h>

#include <vorn/locale/locale.h>
#include <vorn/module/init.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/scom/components.h>
#include <vorn/scom/scom_module.h>

#include "platform/library.h"
#include "threads/limits/memory_hooks.h"

namespace vorn {
namespace {

constinit std::atomic<bool> started = false;

void module_init() noexcept {
  if (started.exchange(true)) return;

  // Asked for now, before the host can change its working directory.
  platform::own_folder();

  // Data that ICU lacks is reported by whatever needs it.
  UErrorCode ignored = U_ZERO_ERROR;
  u_init(&ignored);
  init_default_locale();

  SCOM_Module& module = this_module();
  // The areas are linked from the lowest up, so a service finds those of the areas below it for all its life.
  module.setServiceOrder(ServiceOrder::FirstDefinedFirst);
  module.initialize();
  module.setResourceBundle(&own_resource_bundle());
  install_memory_hooks();
}

void module_deinit() noexcept {
  remove_memory_hooks();
  own_resource_bundle().cleanup();
  this_module().cleanup();
  clear_locale_cache();
  u_cleanup();
}

/// This area is linked last, so the library starts when all its classes are in the class map. Statics that are first
/// made later than that are destroyed before it shuts down: module_deinit() must not touch them.
const struct LibraryLifetime {
  LibraryLifetime() noexcept { module_init(); }
  ~LibraryLifetime() { module_deinit(); }
} kLibraryLifetime;

}  // namespace

VornInitManager::VornInitManager() {
  disable_scom_component_module_unload();
  module_init();
}

}  // namespace vorn

void VornInit() { vorn::module_init(); }

void VornDeinit() {}
