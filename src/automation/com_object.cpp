#include <span>
#include <utility>

#include <vorn/automation/com_context.h>
#include <vorn/automation/com_creation.h>
#include <vorn/automation/com_event_sink.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions.h>
#include <vorn/host/settings/unsafe_operations.h>
#include <vorn/ole/objects.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/variant.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/scom/scom_module.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/enumerator.h>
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

/// How many connection points and connections a search looks at.
constexpr int kMaxConnections = 100;

/// The event sink of this module that is advised at `point`, with its cookie; null when there is none.
InterfacePtr<COMEventSink> connected_sink(IConnectionPoint& point, uint32_t& cookie) {
  IEnumConnections* rawConnections = nullptr;
  if (failed(point.EnumConnections(&rawConnections)) || !rawConnections) return nullptr;
  const auto connections = InterfacePtr<IEnumConnections>::adopt(rawConnections);
  for (int i = 0; i < kMaxConnections; ++i) {
    CONNECTDATA data{};
    uint32_t fetched = 0;
    if (connections->Next(1, &data, &fetched) != S_OK || fetched != 1) break;
    const auto sink = InterfacePtr<IUnknown>::adopt(data.pUnk);
    const auto exported = query<IExportedObject>(sink.get());
    if (auto* own = dynamic_cast<COMEventSink*>(exported.get())) {
      cookie = data.dwCookie;
      return InterfacePtr<COMEventSink>(own);
    }
  }
  return nullptr;
}

/// The connection point of `object` for `iid`; the last one listed when none is for it.
InterfacePtr<IConnectionPoint> connection_point(IDispatch* object, const IID& iid) {
  const auto container = query<IConnectionPointContainer>(object);
  IEnumConnectionPoints* rawPoints = nullptr;
  if (!container || failed(container->EnumConnectionPoints(&rawPoints)) || !rawPoints) return nullptr;
  const auto points = InterfacePtr<IEnumConnectionPoints>::adopt(rawPoints);
  InterfacePtr<IConnectionPoint> last;
  for (int i = 0; i < kMaxConnections; ++i) {
    IConnectionPoint* raw = nullptr;
    uint32_t fetched = 0;
    if (points->Next(1, &raw, &fetched) != S_OK || fetched != 1) break;
    last = InterfacePtr<IConnectionPoint>::adopt(raw);
    IID served{};
    if (succeeded(last->GetConnectionInterface(&served)) && served == iid) break;
  }
  return last;
}

class COMObject final : public Implements<COMObject, ListedAs<ObjectValueVorn, IValue>, ListedAs<COMContext, IContext_>,
                                          IEnumValueSource, ICOMObjectAccess, IEventSource>,
                        public RegisteredWrapper {
 public:
  /// Over `dispatch`, or over `unknown` when that is given, asking it for IDispatch.
  COMObject(IDispatch* dispatch, IUnknown* unknown, IUnknown* identity, bool typeCache)
      : dispatch_(dispatch), unknown_(unknown), identity_(identity), typeCache_(typeCache) {
    if (unknown_ && !dispatch_) dispatch_ = query<IDispatch>(unknown_.get());
    if (!dispatch_) return;
    type_ = get_com_type(dispatch_.get(), typeCache_);
    dispatchEx_ = query<IDispatchEx>(dispatch_.get());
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

  // IEnumValueSource: the object's _NewEnum; an object without one has no elements.
  void createEnumerator(IEnumValue** out) override {
    *out = nullptr;
    OwnedVariant result;
    EXCEPINFO excepinfo{};
    UINT argErr = static_cast<UINT>(-1);
    DISPPARAMS none{};
    const HRESULT hr =
        invokeInt(DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, result.out(), &excepinfo, &argErr);
    if (failed(hr)) {
      WString dropped;
      errorHandling(hr, excepinfo, argErr, dropped);
      return;
    }
    if (result.get().vt != VT_UNKNOWN) return;
    if (const auto items = query<IEnumVARIANT>(result.get().punkVal))
      *out = enumvariant_to_enumvalue(items.get(), typeCache_).detach();
  }

  // IEventSource
  void attachHandler(int32_t event, IContext_* context, int32_t method) override {
    if (!type_) return;
    GUID iid{};
    const DISPID id = type_->getEventMethod(event, iid);
    if (!sink_ && !takeOverSink(iid)) {
      auto point = connection_point(dispatch_.get(), iid);
      if (!point) return;
      const auto& sources = type_->getSourceInterfaces();
      auto sink = make<COMEventSink>(std::span<const GUID>(sources.data(), sources.size()), typeCache_);
      uint32_t cookie = 0;
      if (failed(point->Advise(sink->asUnknown(), &cookie))) return;
      sink_ = std::move(sink);
      point_ = std::move(point);
      cookie_ = cookie;
    }
    sink_->addHandler(id, context, method);
  }

  void detachHandler(int32_t event, IContext_* context, int32_t method) override {
    if (!type_) return;
    GUID iid{};
    const DISPID id = type_->getEventMethod(event, iid);
    if (!sink_ && !takeOverSink(iid)) return;
    if (!sink_->removeHandler(id, context, method) || sink_->handlerCount() != 0) return;
    point_->Unadvise(cookie_);
    cookie_ = 0;
    point_.reset();
    sink_.reset();
  }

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
  /// Takes the sink that an earlier value of the same object left advised at the point for `iid`.
  bool takeOverSink(const IID& iid) {
    auto point = connection_point(dispatch_.get(), iid);
    if (!point) return false;
    uint32_t cookie = 0;
    auto sink = connected_sink(*point, cookie);
    if (!sink) return false;
    sink_ = std::move(sink);
    point_ = std::move(point);
    cookie_ = cookie;
    return true;
  }

  InterfacePtr<IDispatch> dispatch_;
  InterfacePtr<IUnknown> unknown_;
  InterfacePtr<IDispatchEx> dispatchEx_;
  /// The key of the client objects; not counted.
  IUnknown* identity_;
  InterfacePtr<ICOMType> type_;
  /// The event connection, from the first handler attached to the last one detached. A value that dies leaves it
  /// advised, for the next value of the object to take over.
  InterfacePtr<IConnectionPoint> point_;
  uint32_t cookie_ = 0;
  InterfacePtr<COMEventSink> sink_;
  bool typeCache_;
};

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
    // Both are Strings and nothing else.
    const auto progId = read_ctor_argument<WString>(args, 0);
    const auto server = read_ctor_argument<Given<WString>>(args, 1).value_or(WString());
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
