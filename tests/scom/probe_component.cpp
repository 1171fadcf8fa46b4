#include "probe_component.h"

#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#ifndef PROBE_VERSION
#define PROBE_VERSION vorn::kPlatformVersion
#endif

namespace vorn::test {
namespace {

class Probe final : public ImplementsAggregatable<Probe, IProbe> {
 public:
  uintptr_t address() override { return reinterpret_cast<uintptr_t>(&this_module); }
};

const ClassEntry<Probe> kProbeClass{kProbeClsid, {.names = {u"Probe", u"Зонд"}}};
const ServiceEntry<Probe, IProbe> kProbeService{"0b5e0005-0000-4000-8000-000000000001"_guid};

}  // namespace
}  // namespace vorn::test

vorn::SCOM_Module& vorn::this_module() noexcept {
  static constinit SCOM_Module module{PROBE_NAME, nullptr, PROBE_VERSION};
  return module;
}

int32_t SCOM_Main(vorn::SCOM_Process* process, vorn::SCOM_ClassRegistrar* registrar, vorn::ComponentPhase phase) {
  using namespace vorn::test;
  vorn::create_instance<IProbeObserver>(registrar, kProbeObserverClsid)->onMain(PROBE_NAME, phase);
  vorn::this_module().handlePhase(process, registrar, phase);
  return 0;
}
