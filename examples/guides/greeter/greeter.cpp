// A component library with a script type of its own, Greeter, whose greeting speaks the resource locale's language.

#include <vorn/resources/resource_bundle.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/components.h>
#include <vorn/scom/scom_module.h>
#include <vorn/script/script_class.h>

using namespace vorn;

namespace {

class Greeter final : public ScriptObject<Greeter> {
 public:
  static const TypeTable kType;

 private:
  WString greet(const WString& name) const {
    return load_module_wstring("greeter", "IDS_GREETING") + u", " + name + u"!";
  }
};

constinit const TypeTable Greeter::kType{
    .name = {u"Greeter", u"Приветствие"},
    .id = "5b8e2c47-0f31-4d9a-b6e3-7a1c94d05f28"_guid,
    .constructors = {kDefaultConstructor},
    .methods = {{{u"Greet", u"Поприветствовать"},
                 function<&Greeter::greet>,
                 {required({u"Name", u"Имя"}, kStringTypeId)},
                 kStringTypeId}},
};

const ScriptClass<Greeter> kGreeterClass;

}  // namespace

SCOM_Module& vorn::this_module() noexcept {
  static SCOM_ResourceBundle texts{"greeter"};  // greeter/root.res and greeter/ru.res beside libvornmod.so
  static SCOM_Module module{"greeter", &texts};
  return module;
}

int32_t SCOM_Main(SCOM_Process* process, SCOM_ClassRegistrar* registrar, ComponentPhase phase) {
  this_module().handlePhase(process, registrar, phase);
  return 0;
}
