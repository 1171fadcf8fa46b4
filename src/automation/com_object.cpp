#include <utility>

#include <vorn/automation/com_context.h>
#include <vorn/automation/com_creation.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions.h>
#include <vorn/host/unsafe_operations.h>
#include <vorn/ole/objects.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/scom/scom_module.h>
#include <vorn/script/arguments.h>
#include <vorn/script/value_bases.h>
#include <vorn/url/safe_mode.h>
#include <vorn/values/primitives.h>

#include "automation/export_registry.h"

namespace vorn {

constinit const Term kCOMObjectTypeString{u"COMObject", u"COMОбъект"};
constinit const Term kExternalObjectTypeString{u"ExternalObject", u"ВнешнийОбъект"};

namespace {

IType& com_object_type();

class COMObject;

class COMObject final : public Implements<COMObject, ListedAs<ObjectValueVorn, IValue>, ListedAs<COMContext, IContext_>,
                                          ICOMObjectAccess, IEventDescription>,
                        public RegisteredWrapper {
 public:
  /// Over `dispatch`, or over `unknown` when that is given, asking it for IDispatch.
  COMObject(IDispatch* dispatch, IUnknown* unknown, IUnknown* identity, bool typeCache)
      : dispatch_(dispatch), unknown_(unknown), identity_(identity), typeCache_(typeCache) {
    if (unknown_ && !dispatch_) dispatch_ = query<IDispatch>(unknown_.get());
    if (!dispatch_) return;
    type_ = get_com_type(dispatch_.get(), typeCache_);
    dispatchEx_ = query<IDispatchEx>(dispatch_.get());
    if (const auto def = query<IContextDef>(type_.get())) {
      typePropCount = static_cast<uint32_t>(def->getNProps());
      typeMethodCount = static_cast<uint32_t>(def->getNMethods());
    }
  }

  COMObject(const COMObject&) = delete;
  COMObject& operator=(const COMObject&) = delete;

  /// The value of `identity`, made by `make` when none lives.
  template <class Make>
  static InterfacePtr<IValue> find_or_make(IUnknown* identity, Make&& make) {
    return client_objects().findOrMake<COMObject>(identity, std::forward<Make>(make));
  }

  bool acquireIfAlive() noexcept override { return tryAddRef(); }

  void finalRelease() {
    if (identity_) client_objects().remove(identity_, this);
  }

  // IValue
  IType* getIType() override { return &com_object_type(); }
  const void* getDataPtr() override { return dispatch_.get(); }
  bool getString(WString& out) override {
    out = WString::viewOf(term_string(kCOMObjectTypeString, current_script_language()));
    return true;
  }

  // COMContext
  ICOMType* getCOMType() override { return type_.get(); }
  IDispatch* getDispatch() override { return dispatch_.get(); }
  IDispatchEx* getDispatchEx() override { return dispatchEx_.get(); }
  bool useTypeCache() override { return typeCache_; }

  // ICOMObjectAccess
  IUnknown* getUnknown() override { return unknown_.get(); }

  // IEventDescription, from the type description's
  int32_t getNEvents() override {
    const auto events = query<IEventDescription>(type_.get());
    return events ? events->getNEvents() : 0;
  }
  const char16_t* getEventName(int32_t event, int32_t alias) override {
    const auto events = query<IEventDescription>(type_.get());
    return events ? events->getEventName(event, alias) : nullptr;
  }
  int32_t getNEventParams(int32_t event) override {
    const auto events = query<IEventDescription>(type_.get());
    return events ? events->getNEventParams(event) : 0;
  }
  int32_t findEvent(std::u16string_view name) override {
    const auto events = query<IEventDescription>(type_.get());
    return events ? events->findEvent(name) : kNoMember;
  }

 private:
  InterfacePtr<IDispatch> dispatch_;
  InterfacePtr<IUnknown> unknown_;
  InterfacePtr<IDispatchEx> dispatchEx_;
  /// The key of the client objects; not counted.
  IUnknown* identity_;
  InterfacePtr<ICOMType> type_;
  bool typeCache_;
};

/// Whether `value` is a String: the constructor takes nothing else.
WString string_argument(const Arguments& args, size_t index) {
  const InterfacePtr<IValue> value = args[index] ? args[index]->getIValue() : nullptr;
  IType* type = value ? value->getIType() : nullptr;
  WString text;
  if (!type || type->getTypeCode() != TypeCode::String || !value->getString(text)) ctor_parameter_type_mismatch(index);
  return text;
}

class COMObjectType final : public ImplementsOwned<COMObjectType, IType, IValueDeserializer> {
 public:
  TypeCode getTypeCode() override { return TypeCode::Object; }
  const GUID& getCLSID() override { return kCOMObjectTypeId; }
  const char16_t* getTypeString(int32_t language) override { return term_string(kCOMObjectTypeString, language); }
  void getString(WString& out) override { out = load_own_wstring("IDS_TYPE_PRESENTATION_COMOBJECT"); }
  bool isCOMType() override { return true; }
  bool isValueMutable() override { return true; }
  InterfacePtr<IValue> createIValue() override { return make<COMObject>(nullptr, nullptr, nullptr, true); }
  bool hasCtor(uint32_t count) override { return count == 1 || count == 2; }

  InterfacePtr<IValue> ctor(Arguments& args) override {
    const WString progId = string_argument(args, 0);
    const WString server = args.size() > 1 ? string_argument(args, 1) : WString();
    if (auto* guard = current_service<IUnsafeOperationGuard>()) guard->checkAttachBinary(progId);
    try {
      CLSID clsid{};
      check_hresult(CLSIDFromProgID(progId.c_str(), &clsid));
      if (auto* safeMode = current_service<ISafeModeContext>()) safeMode->checkObjectCreation(true, {}, clsid, server);
      return create_com_value(clsid, server);
    } catch (const COMException& e) {
      throw CtorException(e.object().get());
    }
  }

  /// A COM object doesn't outlive its process: it reads back as Undefined.
  InterfacePtr<IValue> deserialize(IInPersistenceStorage*) override { return create_undefined_value(); }

  void registerWith(SCOM_ClassRegistrar& registrar) {
    registrar.registerClass(kCOMObjectTypeId, &factory_, ClassKind::PerBundle, this_module().name());
    registrar.registerName(kCOMObjectTypeId, kCOMObjectTypeString.english);
    registrar.registerName(kCOMObjectTypeId, kCOMObjectTypeString.russian);
  }

 private:
  class Factory final : public ImplementsOwned<Factory, IClassFactory> {
   public:
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
      if (!out) return E_POINTER;
      *out = nullptr;
      return outer ? CLASS_E_NOAGGREGATION : com_object_type().QueryInterface(iid, out);
    }
    HRESULT LockServer(bool) override { return S_OK; }
  };

  Factory factory_;
};

constinit COMObjectType comObjectType;

IType& com_object_type() { return comObjectType; }

class ExternalObjectType final : public ImplementsStatic<ExternalObjectType, IType> {
 public:
  TypeCode getTypeCode() override { return TypeCode::Object; }
  const GUID& getCLSID() override { return kExternalObjectTypeId; }
  const char16_t* getTypeString(int32_t language) override { return term_string(kExternalObjectTypeString, language); }
  void getString(WString& out) override { out = load_own_wstring("IDS_TYPE_PRESENTATION_EXTERNALOBJECT"); }
  bool isCOMType() override { return true; }
  bool isValueMutable() override { return true; }
  InterfacePtr<IValue> createIValue() override { return nullptr; }
  bool hasCtor(uint32_t) override { return false; }
  InterfacePtr<IValue> ctor(Arguments&) override { return nullptr; }
};

const SingletonEntry<ExternalObjectType> kExternalObjectClass{
    kExternalObjectTypeId,
    {.names = {kExternalObjectTypeString.english, kExternalObjectTypeString.russian}, .categories = {IType::kIid}}};

InterfacePtr<IUnknown> identity_of(IUnknown* object) { return query<IUnknown>(object); }

}  // namespace

InterfacePtr<IValue> dispatch_to_value(IDispatch* dispatch, bool typeCache) {
  if (!dispatch) return nullptr;
  if (auto served = exported_value(dispatch)) return served;
  const auto identity = identity_of(dispatch);
  return COMObject::find_or_make(identity.get(),
                                 [&] { return make<COMObject>(dispatch, nullptr, identity.get(), typeCache); });
}

InterfacePtr<IValue> unknown_to_value(IUnknown* unknown, bool typeCache) {
  if (!unknown) return nullptr;
  if (const auto dispatch = query<IDispatch>(unknown)) {
    if (auto served = exported_value(dispatch.get())) return served;
  }
  const auto identity = identity_of(unknown);
  return COMObject::find_or_make(identity.get(),
                                 [&] { return make<COMObject>(nullptr, unknown, identity.get(), typeCache); });
}

void register_com_object_type(SCOM_ClassRegistrar* registrar) { comObjectType.registerWith(*registrar); }

}  // namespace vorn
