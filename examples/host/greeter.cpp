// A component library with one class.

#include "greeter.h"

#include <vorn/errors/exceptions.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/components.h>

using namespace vorn;

namespace {

// Offers a host one class that greets by name through the shared IGreeter interface; its class
// entry lists it under an identifier and two names, and SCOM_Main passes load and unload phases to
// the module.
class Greeter final : public Implements<Greeter, IGreeter> {
 public:
  WString greet(std::u16string_view name) override {
    // Keeps the promise made in IGreeter: an empty name throws and never yields a greeting.
    if (name.empty()) throw IllegalArgumentException();
    return WString(u"Hello, ") + name + u"!";
  }
};

const ClassEntry<Greeter> kGreeterClass{"c4a1f0d2-86b7-4e39-a5c8-1d93e7b2604a"_guid,
                                        {.names = {u"Greeter", u"Приветствие"}}};

}  // namespace

SCOM_Module& vorn::this_module() noexcept {
  static constinit SCOM_Module module{"greeter"};
  return module;
}

int32_t SCOM_Main(SCOM_Process* process, SCOM_ClassRegistrar* registrar, ComponentPhase phase) {
  this_module().handlePhase(process, registrar, phase);
  return 0;
}
