/*
 * Exposes a platform value to automation clients as an IDispatchEx object, and turns such an
 * object back into its value. value_to_dispatch finds or makes the wrapper; a client's Invoke or
 * InvokeEx then enters the served process and reaches one dispatcher, which sorts the member ID
 * into enumerator, text, method or property. Name lookup, enumeration and dispatch share one
 * numbering: the context's zero-based index plus the first ID of its kind. Class type information
 * is built on first demand, and also decides which further interfaces the wrapper answers to.
 */
#include <algorithm>
#include <atomic>
#include <vector>

#include <boost/container/small_vector.hpp>

#include <vorn/automation/com_type_exception.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/automation/type_library_builder.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/type_info.h>
#include <vorn/ole/variant.h>
#include <vorn/scom/instances.h>

#include "automation/conversions.h"
#include "automation/export_registry.h"
#include "automation/served_calls.h"

namespace vorn {
namespace {

/// The highest method ID; properties follow.
constexpr DISPID kMethodIds = kFirstPropertyId - 1;

constexpr DWORD kEnumeratorFlags = fdexPropCanGet | fdexPropCannotPut | fdexPropCannotPutRef | fdexPropNoSideEffects |
                                   fdexPropCanCall | fdexPropCannotConstruct | fdexPropCannotSourceEvents;
// The get and put bits are left out because they differ from property to property;
// GetMemberProperties adds them.
constexpr DWORD kPropertyFlags =
    fdexPropNoSideEffects | fdexPropCannotCall | fdexPropCannotConstruct | fdexPropCannotSourceEvents;
constexpr DWORD kMethodFlags =
    fdexPropCannotPut | fdexPropCannotPutRef | fdexPropCanCall | fdexPropCannotConstruct | fdexPropCannotSourceEvents;
constexpr size_t kFewArguments = 8;
constexpr WORD kPutFlags = DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF;

/// Serves a platform value to automation clients. Methods are numbered from 1, properties from 100001; -4 is the
/// value's enumerator and 200002 its text.
class ValueDispatch final : public Implements<ValueDispatch, IExportedObject, IDispatchEx, IProvideClassInfo>,
                            public ExportedWrapper {
 public:
  // A value without IContext_ leaves context_ null; methods() and properties() then give 0, so no
  // ID passes isMethod or isProperty.
  ValueDispatch(IValue* value, const ServedProcess& served)
      : served_(served), value_(value), context_(query<IContext_>(value)) {}

  // Gives back the reference that buildClassInfo took for the field. Nothing clears the field
  // earlier, so a pointer loaded from it stays valid as long as the wrapper does.
  ~ValueDispatch() {
    if (ITypeInfo* info = classInfo_.load(std::memory_order_acquire)) info->Release();
  }

  // The key must have been made from an IValue pointer, since it is cast from void straight back
  // to that type. The caller receives the wrapper's first reference.
  static ExportedWrapper* make(const void* key, const ServedProcess& served) {
    return vorn::make<ValueDispatch>(static_cast<IValue*>(const_cast<void*>(key)), served).detach();
  }

  bool acquireIfAlive() noexcept override { return tryAddRef(); }
  void drop() noexcept override { InterfacePtr<IUnknown>::adopt(asUnknown()).reset(); }

  void finalRelease() {
    // Entered first, so that unexporting and the release of the context and the value all happen
    // inside the served process.
    const ProcessCallScope scope(served_);
    // The value's address is the key of the export, so this must run before value_ is cleared.
    unexport(ExportKind::Value, value_.get(), served_, this);
    context_ = nullptr;
    value_ = nullptr;
  }

  void* queryOther(const IID& iid);

  // IExportedObject
  IValue* getValue() override { return value_.get(); }
  SCOM_ProcessData* getProcessData() override { return served_.data(); }
  Process* getProcess() override { return served_.process(); }

  // IDispatch
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** out) override { return GetClassInfo(out); }
  HRESULT GetIDsOfNames(const IID& reserved, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID member, const IID& reserved, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

  // IDispatchEx
  HRESULT GetDispID(BSTR name, DWORD grfdex, DISPID* id) override;
  HRESULT InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   IServiceProvider* caller) override;
  HRESULT DeleteMemberByName(BSTR /*name*/, DWORD /*grfdex*/) override { return E_NOTIMPL; }
  HRESULT DeleteMemberByDispID(DISPID /*id*/) override { return E_NOTIMPL; }
  HRESULT GetMemberProperties(DISPID id, DWORD fetch, DWORD* flags) override;
  HRESULT GetMemberName(DISPID id, BSTR* name) override;
  HRESULT GetNextDispID(DWORD grfdex, DISPID id, DISPID* next) override;
  HRESULT GetNameSpaceParent(IUnknown** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

  // IProvideClassInfo
  HRESULT GetClassInfo(ITypeInfo** out) override;

 private:
  /// A counted enumerator, or null when the value has none.
  InterfacePtr<IEnumValue> enumerator() const;
  // Makes an enumerator and drops it again: offering IEnumValueSource is not enough, as the source
  // may still yield none.
  bool enumerable() const { return enumerator() != nullptr; }
  int32_t methods() const { return context_ ? context_->getNMethods() : 0; }
  int32_t properties() const { return context_ ? context_->getNProps() : 0; }
  // The lower bound is tested before the subtraction, which therefore cannot overflow. With 3
  // methods, IDs 1 to 3 pass and stand for indexes 0 to 2. Passing also implies a context, because
  // methods() is 0 without one.
  bool isMethod(DISPID id) const { return id >= kFirstMethodId && id <= kMethodIds && id - kFirstMethodId < methods(); }
  bool isProperty(DISPID id) const { return id >= kFirstPropertyId && id - kFirstPropertyId < properties(); }

  DISPID lookUp(std::u16string_view name) const;
  /// The first method, else the first property; S_FALSE when there is neither.
  HRESULT firstMember(DISPID* next) const;
  HRESULT invoke(DISPID member, WORD flags, DISPPARAMS* params, const InvokeOutputs& out);
  HRESULT invokeEnumerator(WORD flags, const InvokeOutputs& out);
  HRESULT invokeToString(WORD flags, const InvokeOutputs& out);
  HRESULT invokeMethod(int32_t method, WORD flags, DISPPARAMS* params, const InvokeOutputs& out);
  HRESULT invokeProperty(int32_t property, WORD flags, DISPPARAMS* params, const InvokeOutputs& out);
  HRESULT buildClassInfo(ITypeInfo** out);

  ServedProcess served_;
  InterfacePtr<IValue> value_;
  InterfacePtr<IContext_> context_;
  /// Counted once obtained; the first one stored stays.
  std::atomic<ITypeInfo*> classInfo_ = nullptr;
};

// Tells whether the type lists the interface among those it implements directly; their base
// interfaces are not searched. An entry that cannot be resolved is skipped, so it does not hide a
// later match.
bool implements(ITypeInfo* info, const IID& iid) {
  TYPEATTR* attributes = nullptr;
  if (failed(info->GetTypeAttr(&attributes)) || !attributes) return false;
  const WORD count = attributes->cImplTypes;
  info->ReleaseTypeAttr(attributes);
  for (UINT i = 0; i < count; ++i) {
    HREFTYPE reference = 0;
    ITypeInfo* implemented = nullptr;
    if (failed(info->GetRefTypeOfImplType(i, &reference)) || failed(info->GetRefTypeInfo(reference, &implemented)))
      continue;
    const InterfacePtr<ITypeInfo> held = InterfacePtr<ITypeInfo>::adopt(implemented);
    TYPEATTR* own = nullptr;
    if (failed(held->GetTypeAttr(&own)) || !own) continue;
    const bool match = own->guid == iid;
    held->ReleaseTypeAttr(own);
    if (match) return true;
  }
  return false;
}

// Answers for an interface listed by the class type information, using the IDispatchEx pointer. It
// consults only information already stored and builds none, so the answer is null until
// GetClassInfo has succeeded once. The added reference belongs to the caller.
void* ValueDispatch::queryOther(const IID& iid) {
  ITypeInfo* info = classInfo_.load(std::memory_order_acquire);
  if (!info || !implements(info, iid)) return nullptr;
  AddRef();
  return static_cast<IDispatchEx*>(this);
}

InterfacePtr<IEnumValue> ValueDispatch::enumerator() const {
  const auto source = query<IEnumValueSource>(value_.get());
  if (!source) return nullptr;
  IEnumValue* made = nullptr;
  source->createEnumerator(&made);
  return InterfacePtr<IEnumValue>::adopt(made);
}

// Asks for the real type information, which also stores it for later calls. A failure shows up as
// a count of 0, not as an error.
HRESULT ValueDispatch::GetTypeInfoCount(UINT* count) {
  ITypeInfo* info = nullptr;
  const HRESULT hr = GetClassInfo(&info);
  if (info) info->Release();
  if (count) *count = succeeded(hr) && info ? 1 : 0;
  return S_OK;
}

DISPID ValueDispatch::lookUp(std::u16string_view name) const {
  if (!context_) return DISPID_UNKNOWN;
  // Methods are searched first, so a name borne by both a method and a property gives the method.
  // A negative index means not found; index 0 becomes ID 1 for a method and 100001 for a property.
  if (const int32_t method = context_->findMethod(name); method >= 0) return method + kFirstMethodId;
  if (const int32_t property = context_->findProp(name); property >= 0) return property + kFirstPropertyId;
  return DISPID_UNKNOWN;
}

HRESULT ValueDispatch::GetIDsOfNames(const IID& reserved, LPOLESTR* names, UINT count, LCID /*lcid*/, DISPID* ids) {
  return ids_of_names(served_, reserved, names, count, ids, [&](std::u16string_view name) { return lookUp(name); });
}

HRESULT ValueDispatch::GetDispID(BSTR name, DWORD /*grfdex*/, DISPID* id) {
  if (!id) return E_POINTER;
  return in_process(served_, [&] {
    *id = lookUp(bstr_view(name));
    return *id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  });
}

HRESULT ValueDispatch::Invoke(DISPID member, const IID& reserved, LCID /*lcid*/, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (reserved != kNullGuid) return DISP_E_UNKNOWNINTERFACE;
  return in_process(served_, [&] { return invoke(member, flags, params, {result, exception, argError}); });
}

HRESULT ValueDispatch::InvokeEx(DISPID id, LCID /*lcid*/, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, IServiceProvider* /*caller*/) {
  return in_process(served_, [&] { return invoke(id, flags, params, {result, exception, nullptr}); });
}

HRESULT ValueDispatch::invoke(DISPID member, WORD flags, DISPPARAMS* params, const InvokeOutputs& out) {
  if (const HRESULT hr = check_params(params); failed(hr)) return hr;
  // Both special IDs must be picked out before the range tests: -4 would be refused as a
  // non-positive ID, and 200002 lies in the numbers that belong to properties.
  if (member == DISPID_NEWENUM) return invokeEnumerator(flags, out);
  if (member == kToStringId) return invokeToString(flags, out);
  // This also turns away ID 0, so the value has no default member.
  if (member <= 0 || !context_) return DISP_E_MEMBERNOTFOUND;
  if (member <= kMethodIds) {
    if (!isMethod(member)) return DISP_E_MEMBERNOTFOUND;
    return invokeMethod(member - kFirstMethodId, flags, params, out);
  }
  if (!isProperty(member)) return DISP_E_MEMBERNOTFOUND;
  return invokeProperty(member - kFirstPropertyId, flags, params, out);
}

HRESULT ValueDispatch::invokeEnumerator(WORD flags, const InvokeOutputs& out) {
  if (flags & kPutFlags) return DISP_E_MEMBERNOTFOUND;
  const InterfacePtr<IEnumValue> values = enumerator();
  if (!values) return DISP_E_MEMBERNOTFOUND;
  InterfacePtr<IEnumVARIANT> served;
  // An enumerator that already holds an IEnumVARIANT hands that one over, which avoids wrapping it
  // a second time.
  if (const auto holder = query<IVariantEnumHolder>(values.get())) {
    served = InterfacePtr<IEnumVARIANT>(holder->getEnumVariant());
  } else {
    served = enumvalue_to_enumvariant(values.get());
  }
  // Without a place for the result, served releases the enumerator on return; otherwise detach
  // passes its reference on to the variant.
  if (out.result) {
    const OwnedVariant old(*out.result);
    out.result->vt = VT_UNKNOWN;
    out.result->punkVal = served.detach();
  }
  return S_OK;
}

HRESULT ValueDispatch::invokeToString(WORD flags, const InvokeOutputs& out) {
  if (flags & kPutFlags) return DISP_E_MEMBERNOTFOUND;
  WString text;
  if (const auto value = query<IValue>(context_.get())) value->getString(text);
  if (out.result) {
    const OwnedVariant old(*out.result);
    out.result->vt = VT_BSTR;
    // The length is passed explicitly, so null characters inside the text are kept.
    out.result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  return S_OK;
}

HRESULT ValueDispatch::invokeMethod(int32_t method, WORD flags, DISPPARAMS* params, const InvokeOutputs& out) {
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  const UINT count = params ? params->cArgs : 0;
  if (params && params->cNamedArgs) return DISP_E_NONAMEDARGS;
  // Parameter i is the argument that the client listed i-th, which automation stores from the back. Only the
  // arguments that meet a parameter are taken: the count is the client's word, and sizes nothing beyond them.
  const auto taken = std::min<size_t>(count, static_cast<size_t>(std::max(context_->getNParams(method), 0)));
  // A negative parameter count cannot inflate taken, because it is raised to 0 before the cast to
  // an unsigned type.
  boost::container::small_vector<VARIANT*, kFewArguments> arguments(taken);
  // For f(a, b, c) rgvarg holds c, b, a. If the method has two parameters, taken is 2:
  // arguments[0] is rgvarg[2], which is a, arguments[1] is rgvarg[1], which is b, and c is
  // dropped.
  for (UINT i = 0; i < taken; ++i) arguments[i] = &params->rgvarg[count - 1 - i];
  return invoke_context_method(*context_, method, arguments, true, out);
}

HRESULT ValueDispatch::invokeProperty(int32_t property, WORD flags, DISPPARAMS* params, const InvokeOutputs& out) {
  if (!(flags & (DISPATCH_PROPERTYGET | kPutFlags))) return DISP_E_MEMBERNOTFOUND;
  const UINT count = params ? params->cArgs : 0;
  if (flags & kPutFlags) {
    // An assignment carries exactly one argument, the new value, which must be the named one. Null
    // params give a count of 0 and so return here before being dereferenced.
    if (count != 1 || params->cNamedArgs != 1) return DISP_E_BADPARAMCOUNT;
    if (params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      out.argumentError(0);
      return DISP_E_PARAMNOTFOUND;
    }
    Value value;
    // Conversion comes before the setter, so an unusable argument leaves the property untouched.
    // The index reported is the argument's place in rgvarg.
    if (const HRESULT hr = converting([&] { variant_to_value(params->rgvarg[0], value, 0, true); }); failed(hr)) {
      out.argumentError(0);
      return hr;
    }
    return serving(out, [&] { return context_->setPropVal(property, value); });
  }
  if (count != 0) return DISP_E_BADPARAMCOUNT;
  Value value;
  // The getter runs even when no result is wanted, so its failure still reaches the client.
  if (const HRESULT hr = serving(out, [&] { return context_->getPropVal(property, value); }); failed(hr)) return hr;
  if (!out.result) return S_OK;
  if (const HRESULT hr = converting([&] { value_to_variant_val(value._getIValue(), *out.result); }); failed(hr)) {
    out.argumentError(kResultArgument);
    return hr;
  }
  return S_OK;
}

HRESULT ValueDispatch::GetMemberProperties(DISPID id, DWORD fetch, DWORD* flags) {
  if (!flags) return E_POINTER;
  return in_process(served_, [&] {
    DWORD found = 0;
    if (id == DISPID_NEWENUM) {
      if (!enumerable()) return DISP_E_UNKNOWNNAME;
      found = kEnumeratorFlags;
    } else if (isProperty(id)) {
      const int32_t property = id - kFirstPropertyId;
      // Each ability is stated by one of two opposite bits: a property that can be read but not
      // written gets CanGet, CannotPut and CannotPutRef.
      found = kPropertyFlags | (context_->isPropReadable(property) ? fdexPropCanGet : fdexPropCannotGet) |
              (context_->isPropWritable(property) ? fdexPropCanPut | fdexPropCanPutRef
                                                  : fdexPropCannotPut | fdexPropCannotPutRef);
    } else if (isMethod(id)) {
      found = kMethodFlags | (context_->hasRetVal(id - kFirstMethodId) ? fdexPropCanGet : fdexPropCannotGet);
    } else {
      return DISP_E_UNKNOWNNAME;
    }
    // The context is present here, since isMethod and isProperty fail without one. Members of a
    // context that has no definition are marked as dynamically typed.
    if (id != DISPID_NEWENUM && !context_->getIContextDef()) found |= fdexPropDynamicType;
    *flags = found & fetch;
    return S_OK;
  });
}

HRESULT ValueDispatch::GetMemberName(DISPID id, BSTR* name) {
  if (!name) return E_POINTER;
  return in_process(served_, [&] {
    const char16_t* text = nullptr;
    if (id == DISPID_NEWENUM) {
      text = u"_NewEnum";
    } else if (isMethod(id)) {
      text = context_->getMethodName(id - kFirstMethodId, 0);
    } else if (isProperty(id)) {
      text = context_->getPropName(id - kFirstPropertyId, 0);
    } else {
      return DISP_E_UNKNOWNNAME;
    }
    *name = SysAllocString(text ? text : u"");
    return S_OK;
  });
}

HRESULT ValueDispatch::firstMember(DISPID* next) const {
  if (methods() > 0) {
    *next = kFirstMethodId;
  } else if (properties() > 0) {
    *next = kFirstPropertyId;
  } else {
    return S_FALSE;
  }
  return S_OK;
}

// Walks the enumerator, then the methods, then the properties. An enumerable value with 2 methods
// and 1 property gives -4, 1, 2, 100001 and then S_FALSE. The text ID is not listed.
HRESULT ValueDispatch::GetNextDispID(DWORD grfdex, DISPID id, DISPID* next) {
  if (!(grfdex & fdexEnumAll)) return S_FALSE;
  if (!next) return E_POINTER;
  return in_process(served_, [&]() -> HRESULT {
    switch (id) {
      case DISPID_STARTENUM:
        if (!enumerable()) return firstMember(next);
        *next = DISPID_NEWENUM;
        return S_OK;
      case DISPID_NEWENUM:
        return enumerable() ? firstMember(next) : DISP_E_UNKNOWNNAME;
      case 0:
        return firstMember(next);
      default:
        break;
    }
    if (isMethod(id)) {
      // Method IDs start at 1, so the last method's ID equals the number of methods.
      if (id < methods()) {
        *next = id + 1;
      } else if (properties() > 0) {
        *next = kFirstPropertyId;
      } else {
        return S_FALSE;
      }
      return S_OK;
    }
    if (!isProperty(id)) return DISP_E_UNKNOWNNAME;
    if (id - kFirstPropertyId + 1 >= properties()) return S_FALSE;
    *next = id + 1;
    return S_OK;
  });
}

HRESULT ValueDispatch::GetClassInfo(ITypeInfo** out) {
  if (!out) return E_POINTER;
  // The acquire load pairs with the exchange in buildClassInfo, so a non-null pointer leads to a
  // fully built object without entering the served process.
  if (ITypeInfo* info = classInfo_.load(std::memory_order_acquire)) {
    info->AddRef();
    *out = info;
    return S_OK;
  }
  return in_process(served_, [&] { return buildClassInfo(out); });
}

HRESULT ValueDispatch::buildClassInfo(ITypeInfo** out) {
  auto* builder = current_service<ICOMTypeLibBuilder>();
  if (!builder || !context_) return E_NOTIMPL;
  const auto value = query<IValue>(context_.get());
  IType* type = value ? value->getIType() : nullptr;
  if (!type) return E_NOTIMPL;
  ITypeInfo* info = nullptr;
  try {
    info = builder->get_class_type_info(type->getCLSID(), context_.get());
  } catch (const COMTypeException& e) {
    return e.hresult();
  }
  *out = info;
  if (!info) return E_NOTIMPL;
  // Two references are taken: one goes to the caller through out, the other to classInfo_.
  info->AddRef();
  info->AddRef();
  ITypeInfo* expected = nullptr;
  // If two threads build at once, the first to store wins. The other gives back the reference
  // meant for the field, but still returns the information it obtained itself.
  if (!classInfo_.compare_exchange_strong(expected, info, std::memory_order_acq_rel)) info->Release();
  return S_OK;
}

}  // namespace

InterfacePtr<IDispatch> value_to_dispatch(IValue* value, SCOM_ProcessData* data) {
  if (!value) return nullptr;
  const ServedProcess served(data);
  // The downcast relies on exports of this kind being ValueDispatch objects, which the factory
  // passed here makes.
  auto* wrapper = static_cast<ValueDispatch*>(find_or_export(ExportKind::Value, value, served, &ValueDispatch::make));
  return InterfacePtr<IDispatch>::adopt(static_cast<IDispatchEx*>(wrapper));
}

// An event sink serves no value, so it counts as a client's object.
InterfacePtr<IValue> exported_value(IDispatch* object) {
  const auto exported = query<IExportedObject>(object);
  // A wrapper that serves another process is not unwrapped; the caller gets null, as for any
  // foreign object.
  if (!exported || !exported->getValue() || exported->getProcessData() != current_process_data()) return nullptr;
  return InterfacePtr<IValue>(exported->getValue());
}

}  // namespace vorn
