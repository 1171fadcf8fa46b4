#include <atomic>

#include <unicode/uclean.h>

#include <vorn/locale/locale.h>
#include <vorn/module/init.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/scom/components.h>
#include <vorn/scom/scom_module.h>

#include "platform/library.h"
#include "platform/threads/thread.h"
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
  this_module().cleanup();
}

/// The rest of the shut-down. The loader calls it after the exit handlers of the host and the static destructors of
/// this library, any of which may still need ICU.
[[gnu::destructor(101)]] void release_icu() noexcept {
  // An exit stops no thread, and ICU must not be cleaned up under one, be it ours or the host's.
  if (!platform::is_only_thread()) return;
  own_resource_bundle().cleanup();
  clear_locale_cache();
  u_cleanup();
}

/// This area is linked last, so the library starts when all its classes are in the class map, and ends before the
/// first of them leaves it.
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
