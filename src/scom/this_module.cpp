#include <vorn/base/source_place.h>
#include <vorn/scom/scom_module.h>

namespace vorn {

SCOM_Module& this_module() noexcept {
  static constinit SCOM_Module module{kOwnModuleName};
  return module;
}

}  // namespace vorn
