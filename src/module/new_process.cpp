#include <vorn/scom/process_data.h>
#include <vorn/scom/scom_module.h>
#include <vorn/values/primitives.h>

namespace vorn {

// Defined in this area because it may call into every other one.
void SCOM_ProcessData::populate(SCOM_Module* hostModule) {
  this_module().registerAll(process(), registrar());
  register_basic_types(registrar());
  if (hostModule && hostModule != &this_module()) hostModule->registerAll(process(), registrar());
}

}  // namespace vorn
