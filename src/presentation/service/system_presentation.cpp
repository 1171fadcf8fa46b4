#include <vorn/presentation/system_presentation.h>
#include <vorn/scom/instances.h>

namespace vorn {

ISystemPresentation* query_system_presentation(SCOM_Process* process) {
  return get_service<ISystemPresentation>(process);
}

ISystemPresentation* get_system_presentation() { return current_service<ISystemPresentation>(); }

}  // namespace vorn
