#include <vorn/automation/com_object.h>
#include <vorn/host/settings/directory_settings.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/picture_collection.h>
#include <vorn/scom/instances.h>
#include <vorn/scom/process_data.h>
#include <vorn/scom/scom_module.h>
#include <vorn/values/primitives.h>

namespace vorn {

// Defined in this area because it may call into every other one.
void SCOM_ProcessData::populate(SCOM_Module* hostModule) {
  this_module().registerAll(process(), registrar());
  register_basic_types(registrar());
  register_com_object_type(registrar());
  // The folder settings are in place before any other module registers.
  if (const auto callback = create_instance<IProcessStartCallback>(process(), kDirectorySettingsCallbackClsid)) {
    callback->onProcessStart(process());
  }
  if (hostModule && hostModule != &this_module()) hostModule->registerAll(process(), registrar());
  init_resource_language(process());
  // The standard border classes and pictures come once every module and the resource language are in place.
  if (auto* borders = get_service<IBorderClassRegistry>(process())) register_standard_border_classes(*borders);
  register_standard_pictures(*process());
}

}  // namespace vorn
