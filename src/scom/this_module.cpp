#include <vorn/scom/scom_module.h>

namespace vorn {

SCOM_Module& this_module() noexcept {
  static constinit SCOM_Module module{"vornmod"};
  return module;
}

}  // namespace vorn
