// A component library with a script type of its own, Greeter, whose greeting speaks the language of the messages.

#include <vorn/automation/com_exception.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/ole/objects.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/components.h>
#include <vorn/scom/scom_module.h>
#include <vorn/script/script_class.h>

using namespace vorn;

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

/// Makes Greeters for automation clients, each served as a dispatch object in the client's process.
class GreeterFactory final : public ImplementsOwned<GreeterFactory, IClassFactory> {
 public:
  static constexpr CLSID kClsid = "9e4d1b73-28c6-4f05-a1e7-3c5b80d92f16"_guid;
  static constexpr const char16_t* kProgId = u"Greeter.Greeter";

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      const InterfacePtr<Greeter> greeter = make<Greeter>();
      return value_to_dispatch(static_cast<IValue*>(greeter.get()))->QueryInterface(iid, out);
    } catch (...) {
      return E_FAIL;
    }
  }
  HRESULT LockServer(bool /*lock*/) override { return S_OK; }
};

SCOM_Module& vorn::this_module() noexcept {
  static SCOM_ResourceBundle texts{"greeter"};  // greeter/root.res and greeter/ru.res beside libvornmod.so
  static SCOM_Module module{"greeter", &texts};
  return module;
}

int32_t SCOM_Main(SCOM_Process* process, SCOM_ClassRegistrar* registrar, ComponentPhase phase) {
  this_module().handlePhase(process, registrar, phase);
  // The class table serves every process, so the factory is registered for the first and revoked after the last.
  static GreeterFactory factory;
  static int processes = 0;
  static DWORD cookie = 0;
  if (phase == ComponentPhase::Unload) {
    if (--processes == 0) {
      RevokeProgID(GreeterFactory::kProgId);
      CoRevokeClassObject(cookie);
    }
    return 0;
  }
  // What SCOM_Main returns is ignored: a load fails by what it throws.
  if (processes == 0) {
    check_hresult(CoRegisterClassObject(GreeterFactory::kClsid, &factory, CLSCTX_INPROC_SERVER, &cookie));
    if (const HRESULT named = RegisterProgID(GreeterFactory::kProgId, GreeterFactory::kClsid); failed(named)) {
      CoRevokeClassObject(cookie);
      check_hresult(named);
    }
  }
  ++processes;
  return 0;
}
