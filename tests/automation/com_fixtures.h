/*
 * Builds an in-memory type library for a small calculator and supplies two kinds of automation
 * object to go with it: one that merely describes itself and one that also carries out calls.
 * CalcLibrary finishes the enum first, then the dispinterfaces, then the coclass, because later
 * types refer to the ITypeInfo of earlier ones. The objects take those ITypeInfo pointers in their
 * constructors and may get null instead. Name and Sub have the same DISPIDs in the description and
 * in the callable object, so a call resolved through the type library reaches the matching branch
 * of Invoke.
 */
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/automation/com_context.h>
#include <vorn/base/com/implements.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/dispatch.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/type_info.h>
#include <vorn/ole/variant.h>

// A type library of automation fixtures, written with the in-memory library:
//
//     enum Shade { Light = 1, Dark = 2 }
//     dispinterface ICalc {
//       BSTR Name (get, put); long Count (get); read-only long Size (variable); Shade Tint (get);
//       Level (put, then get); long Sub(long a, long b); void Reset(); Opt(a, [optional] b, [optional, 5] c);
//       [hidden] Secret()
//     }
//     dispinterface ICalcEvents { Changed(long value) }
//     coclass Calc { [default] ICalc; [source] ICalcEvents }

namespace vorn::test {

// These ids are fixed because separate pieces must agree on them: the class id is what a test
// registers its factory under, and the events id also serves as the id of a sink interface.
inline constexpr GUID kShadeGuid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb01"_guid;
inline constexpr GUID kCalcIid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb02"_guid;
inline constexpr GUID kCalcEventsIid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb03"_guid;
inline constexpr GUID kCalcClsid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb04"_guid;

// The ids count up from 1, so kSubId is 6 and kSecretId is 9. kChangedId goes back to 1 without a
// clash with kNameId, because it belongs to a different dispinterface.
enum CalcMember : MEMBERID {
  kNameId = 1,
  kCountId,
  kSizeId,
  kTintId,
  kLevelId,
  kSubId,
  kResetId,
  kOptId,
  kSecretId,
  kChangedId = 1
};

// Zero-initialising leaves the type reference and the default-value pointer empty, so a caller
// that needs either must fill it in afterwards. A return type passes 0 as flags, since it has no
// direction.
inline ELEMDESC element(VARTYPE vt, USHORT flags = PARAMFLAG_FIN) {
  ELEMDESC e{};
  e.tdesc.vt = vt;
  e.paramdesc.wParamFlags = flags;
  return e;
}

// Construct this inside a running test: the steps report through gtest, and an ASSERT in a helper
// leaves that helper alone, so the constructor carries on after a failure.
class CalcLibrary {
 public:
  CalcLibrary() {
    // The raw pointer comes back with a reference that the caller owns, hence adopt(), which takes
    // that reference over.
    ITypeLib* standard = nullptr;
    EXPECT_EQ(LoadTypeLib(u"stdole32.tlb", &standard), S_OK);
    standardLib = InterfacePtr<ITypeLib>::adopt(standard);
    ITypeInfo* dispatch = nullptr;
    EXPECT_EQ(standardLib->GetTypeInfoOfGuid(IDispatch::kIid, &dispatch), S_OK);
    dispatchInfo = InterfacePtr<ITypeInfo>::adopt(dispatch);

    auto shade = create(u"Shade", TKIND_ENUM, kShadeGuid);
    constant(*shade, 0, u"Light", 1);
    constant(*shade, 1, u"Dark", 2);
    // The layout is completed before the ITypeInfo is taken, and the enum comes before ICalc
    // because the Tint getter refers to it.
    EXPECT_EQ(shade->LayOut(), S_OK);
    shadeInfo = query<ITypeInfo>(shade.get());

    auto calc = create(u"ICalc", TKIND_DISPATCH, kCalcIid);
    implement(*calc, 0, dispatchInfo.get(), 0);
    // A type reference handle has meaning only inside the type that issued it, so the enum is
    // registered with ICalc itself before Tint can name it.
    HREFTYPE shadeRef = 0;
    EXPECT_EQ(calc->AddRefTypeInfo(shadeInfo.get(), &shadeRef), S_OK);
    // This is the position of a function in the type, not its member id: Name takes 0 for the
    // getter and 1 for the putter under one id, Count takes 2. Counting up in the calls keeps the
    // positions without gaps when an entry is inserted.
    UINT at = 0;
    function(*calc, at++, kNameId, INVOKE_PROPERTYGET, VT_BSTR, {}, {u"Name"});
    function(*calc, at++, kNameId, INVOKE_PROPERTYPUT, VT_VOID, {element(VT_BSTR)}, {u"Name", u"value"});
    function(*calc, at++, kCountId, INVOKE_PROPERTYGET, VT_I4, {}, {u"Count"});
    ELEMDESC tint{};
    tint.tdesc.vt = VT_USERDEFINED;
    tint.tdesc.hreftype = shadeRef;
    // The full description in the last argument replaces the VT_I4 given before it, so the getter
    // is declared as returning the enum.
    function(*calc, at++, kTintId, INVOKE_PROPERTYGET, VT_I4, {}, {u"Tint"}, 0, &tint);
    // The putter comes before the getter here, the reverse of Name, so the library holds both
    // orders.
    function(*calc, at++, kLevelId, INVOKE_PROPERTYPUT, VT_VOID, {element(VT_R8)}, {u"Level", u"value"});
    function(*calc, at++, kLevelId, INVOKE_PROPERTYGET, VT_R8, {}, {u"Level"});
    function(*calc, at++, kSubId, INVOKE_FUNC, VT_I4, {element(VT_I4), element(VT_I4)}, {u"Sub", u"a", u"b"});
    function(*calc, at++, kResetId, INVOKE_FUNC, VT_VOID, {}, {u"Reset"});
    ELEMDESC withDefault = element(VT_VARIANT, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT);
    PARAMDESCEX five{sizeof(PARAMDESCEX), {}};
    five.varDefaultValue.vt = VT_I4;
    five.varDefaultValue.lVal = 5;
    // The descriptor stores a pointer to the default value, so `five` must stay alive until the
    // function has been added.
    withDefault.paramdesc.pparamdescex = &five;
    function(*calc, at++, kOptId, INVOKE_FUNC, VT_VARIANT,
             {element(VT_VARIANT), element(VT_VARIANT, PARAMFLAG_FIN | PARAMFLAG_FOPT), withDefault},
             {u"Opt", u"a", u"b", u"c"}, 2);
    function(*calc, at++, kSecretId, INVOKE_FUNC, VT_VOID, {}, {u"Secret"}, 0, nullptr, FUNCFLAG_FHIDDEN);
    // Size is a variable, not a function, so it has its own index, which starts at 0 again. The
    // flag makes it read-only.
    VARDESC size{};
    size.memid = kSizeId;
    size.varkind = VAR_DISPATCH;
    size.elemdescVar.tdesc.vt = VT_I4;
    size.wVarFlags = VARFLAG_FREADONLY;
    EXPECT_EQ(calc->AddVarDesc(0, &size), S_OK);
    EXPECT_EQ(calc->SetVarName(0, text(u"Size")), S_OK);
    EXPECT_EQ(calc->LayOut(), S_OK);
    calcInfo = query<ITypeInfo>(calc.get());

    auto events = create(u"ICalcEvents", TKIND_DISPATCH, kCalcEventsIid);
    implement(*events, 0, dispatchInfo.get(), 0);
    function(*events, 0, kChangedId, INVOKE_FUNC, VT_VOID, {element(VT_I4)}, {u"Changed", u"value"});
    EXPECT_EQ(events->LayOut(), S_OK);
    eventsInfo = query<ITypeInfo>(events.get());

    auto coclass = create(u"Calc", TKIND_COCLASS, kCalcClsid);
    // Both entries are marked as default without conflict, because the source flag makes the
    // second one outgoing: there is one default for each direction.
    implement(*coclass, 0, calcInfo.get(), IMPLTYPEFLAG_FDEFAULT);
    implement(*coclass, 1, eventsInfo.get(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    EXPECT_EQ(coclass->LayOut(), S_OK);
    classInfo = query<ITypeInfo>(coclass.get());
  }

  InterfacePtr<ICreateTypeInfo> create(const char16_t* name, TYPEKIND kind, const GUID& guid) {
    ICreateTypeInfo* type = nullptr;
    EXPECT_EQ(library->CreateTypeInfo(text(name), kind, &type), S_OK);
    auto made = InterfacePtr<ICreateTypeInfo>::adopt(type);
    if (guid != GUID{}) {
      EXPECT_EQ(made->SetGuid(guid), S_OK);
    }
    return made;
  }

  // The order is fixed: the base needs a handle in this type, the handle is added at `index`, and
  // flags can be set only on an entry that exists. The function returns void because ASSERT
  // requires it.
  static void implement(ICreateTypeInfo& type, UINT index, ITypeInfo* base, INT flags) {
    HREFTYPE href = 0;
    ASSERT_EQ(type.AddRefTypeInfo(base, &href), S_OK);
    ASSERT_EQ(type.AddImplType(index, href), S_OK);
    ASSERT_EQ(type.SetImplTypeFlags(index, flags), S_OK);
  }

  // Adds the function and then names it, as names attach to an existing index. `names` starts with
  // the function's own name, followed by its parameters in order. The descriptor points into
  // `params`, so it must not be kept beyond this call.
  static void function(ICreateTypeInfo& type, UINT index, MEMBERID id, INVOKEKIND kind, VARTYPE result,
                       std::vector<ELEMDESC> params, std::vector<const char16_t*> names, SHORT optional = 0,
                       const ELEMDESC* resultDesc = nullptr, WORD flags = 0) {
    FUNCDESC desc{};
    desc.memid = id;
    desc.funckind = FUNC_DISPATCH;
    desc.invkind = kind;
    desc.callconv = CC_STDCALL;
    desc.cParams = static_cast<SHORT>(params.size());
    desc.cParamsOpt = optional;
    desc.lprgelemdescParam = params.data();
    desc.elemdescFunc = resultDesc ? *resultDesc : element(result, 0);
    desc.wFuncFlags = flags;
    ASSERT_EQ(type.AddFuncDesc(index, &desc), S_OK);
    std::vector<LPOLESTR> list;
    for (const char16_t* name : names) list.push_back(text(name));
    // The value parameter of a putter takes no name, so only the property name is passed. {Name,
    // value} therefore gives a count of 1, while {Sub, a, b} gives 3.
    const UINT count = kind == INVOKE_PROPERTYPUT ? 1 : static_cast<UINT>(list.size());
    ASSERT_EQ(type.SetFuncAndParamNames(index, list.data(), count), S_OK);
  }

  // Member ids are the index plus one: Light at index 0 gets id 1 and Dark at index 1 gets id 2.
  static void constant(ICreateTypeInfo& type, UINT index, const char16_t* name, int32_t value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    VARDESC desc{};
    desc.memid = static_cast<MEMBERID>(index + 1);
    desc.varkind = VAR_CONST;
    desc.lpvarValue = &v;
    desc.elemdescVar.tdesc.vt = VT_I4;
    ASSERT_EQ(type.AddVarDesc(index, &desc), S_OK);
    ASSERT_EQ(type.SetVarName(index, text(name)), S_OK);
  }

  // The creation interfaces take non-const strings even for input. The result points at literals
  // here, so nothing may write through it.
  static LPOLESTR text(const char16_t* s) { return const_cast<LPOLESTR>(s); }

  // Created by its initialiser before the constructor body runs, which create() depends on.
  InterfacePtr<ICreateTypeLib> library = create_type_library();
  InterfacePtr<ITypeLib> standardLib;
  InterfacePtr<ITypeInfo> dispatchInfo;
  InterfacePtr<ITypeInfo> shadeInfo;
  InterfacePtr<ITypeInfo> calcInfo;
  InterfacePtr<ITypeInfo> eventsInfo;
  InterfacePtr<ITypeInfo> classInfo;
};

/// An object that describes itself by `info` and, when it is given, names its class by `classInfo`.
class DescribedObject final : public Implements<DescribedObject, IDispatch, IProvideClassInfo> {
 public:
  DescribedObject(ITypeInfo* info, ITypeInfo* classInfo) : info_(info), class_(classInfo) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = info_ ? 1 : 0;
    return S_OK;
  }
  // Copying the pointer and detaching the copy gives the caller a reference of its own, while the
  // member keeps its own.
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (!info_) return E_NOTIMPL;
    *out = InterfacePtr<ITypeInfo>(info_).detach();
    return S_OK;
  }
  // Names and calls are refused outright, so members of this object can be learned from its type
  // information alone.
  HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT GetClassInfo(ITypeInfo** out) override {
    *out = InterfacePtr<ITypeInfo>(class_).detach();
    return class_ ? S_OK : E_NOTIMPL;
  }

 private:
  InterfacePtr<ITypeInfo> info_;
  InterfacePtr<ITypeInfo> class_;
};

// Name and Sub have the DISPIDs of the described fixture, so that its description fits this object too.
namespace scripted {

// The object's own members start at 20, above the highest described id of 9, so the two ranges
// cannot collide; kFill ends up as 29.
enum Member : DISPID {
  kName = test::kNameId,
  kSub = test::kSubId,
  kEcho = 20,
  kFail,
  kMismatch,
  kValuesOnly,
  kDescribed,
  kDying,
  kRecord,
  kWidth,
  kGrow,
  kFill
};

// Keys must be in lower case, because the requested name is lowered before the search; a key with
// a capital letter could not be found.
inline const std::map<std::u16string, DISPID> kNames{
    {u"name", kName},           {u"sub", kSub},           {u"echo", kEcho},
    {u"fail", kFail},           {u"mismatch", kMismatch}, {u"valuesonly", kValuesOnly},
    {u"described", kDescribed}, {u"dying", kDying},       {u"record", kRecord},
    {u"width", kWidth},         {u"grow", kGrow},         {u"fill", kFill}};

// Folds A to Z only, so "ValuesOnly" becomes "valuesonly" and letters outside that range stay as
// they are.
inline std::u16string lower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
  return out;
}

// Converts into a separate variant, so the argument keeps its type and a double 7.0 is accepted as
// 7.
inline int32_t int_of(const VARIANT& v) {
  VARIANT converted;
  VariantInit(&converted);
  EXPECT_EQ(VariantChangeType(&converted, const_cast<VARIANT*>(&v), 0, VT_I4), S_OK);
  return converted.lVal;
}

}  // namespace scripted

using namespace scripted;

/// An automation object that knows its members by name, described by `info` and `classInfo` when they are given;
/// IDispatchEx is offered only when `extensible`.
class Scripted final : public Implements<Scripted, IDispatchEx, IProvideClassInfo> {
 public:
  explicit Scripted(bool extensible = false, ITypeInfo* info = nullptr, ITypeInfo* classInfo = nullptr)
      : extensible_(extensible), info_(info), class_(classInfo) {}

  HRESULT QueryInterface(const IID& iid, void** out) override {
    // The base class would hand out IDispatchEx since it is in the list of interfaces, so the
    // refusal must come first. The flag stays as constructed, which keeps the answer the same for
    // the object's whole life, as COM requires.
    if (iid == IDispatchEx::kIid && !extensible_) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return Implements::QueryInterface(iid, out);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = info_ ? 1 : 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (!info_) return E_NOTIMPL;
    *out = InterfacePtr<ITypeInfo>(info_).detach();
    return S_OK;
  }
  HRESULT GetClassInfo(ITypeInfo** out) override {
    *out = InterfacePtr<ITypeInfo>(class_).detach();
    return class_ ? S_OK : E_NOTIMPL;
  }
  // Resolves just the first name, so names of arguments are not looked up. Failed lookups are
  // counted too, as are those that arrive through GetDispID.
  HRESULT GetIDsOfNames(const IID&, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    ++lookups;
    const auto found = kNames.find(lower(names[0]));
    *ids = found == kNames.end() ? DISPID_UNKNOWN : found->second;
    return found == kNames.end() ? DISP_E_UNKNOWNNAME : S_OK;
  }
  // The call is recorded before it is dispatched, so refused calls count as well. The caller must
  // supply `result`, `exception` and `argError` for the members that write to them.
  HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argError) override {
    ++invocations;
    lastFlags = flags;
    argTypes.clear();
    // Types are noted as passed, with VT_BYREF still visible, and in the order of rgvarg, which
    // holds the last argument first.
    for (UINT i = 0; i < params->cArgs; ++i) argTypes.push_back(params->rgvarg[i].vt);
    // Looks through a reference to a variant, so a branch sees the value itself and can change the
    // caller's variant in place. Other references, such as VT_I4 | VT_BYREF, come back unchanged.
    const auto arg = [&](UINT i) -> VARIANT& {
      VARIANT& v = params->rgvarg[i];
      return v.vt == (VT_VARIANT | VT_BYREF) ? *v.pvarVal : v;
    };
    switch (id) {
      case kName:
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
          // Both kinds of reference assignment fail, but with different codes: a non-object gets
          // DISP_E_MEMBERNOTFOUND and an object E_NOTIMPL. Just a plain put changes the stored
          // name.
          if ((flags & DISPATCH_PROPERTYPUTREF) && arg(0).vt != VT_DISPATCH) return DISP_E_MEMBERNOTFOUND;
          if (flags & DISPATCH_PROPERTYPUTREF) return E_NOTIMPL;  // references are refused
          return VariantCopy(&name.get(), &arg(0));
        }
        return VariantCopy(result, &name.get());
      case kSub:
        result->vt = VT_I4;
        // Arguments are stored in reverse: Sub(7, 2) arrives as 2 at index 0 and 7 at index 1, so
        // this yields 5.
        result->lVal = int_of(arg(1)) - int_of(arg(0));
        return S_OK;
      case kEcho: {
        VARIANT& text = arg(0);
        if (text.vt == VT_BSTR && bstr_view(text.bstrVal) == u"change") {
          // The variant now owns the new string, and `old` frees the previous one at the end of
          // this block.
          const OwnedBstr old(std::exchange(text.bstrVal, SysAllocString(u"changed")));
        }
        return S_OK;
      }
      case kFail:
        exception->scode = DISP_E_BADPARAMCOUNT;
        return DISP_E_EXCEPTION;
      case kMismatch:
        *argError = 0;
        return DISP_E_TYPEMISMATCH;
      case kValuesOnly:
        for (UINT i = 0; i < params->cArgs; ++i) {
          // Tests the raw argument, because arg() would hide the very reference that is being
          // refused.
          if (params->rgvarg[i].vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
        }
        result->vt = VT_I4;
        result->lVal = int_of(params->rgvarg[0]);
        return S_OK;
      case kDescribed:
        // Ownership of both strings passes to the caller, who frees them with the exception
        // record.
        exception->bstrSource = SysAllocString(u"Calc");
        exception->bstrDescription = SysAllocString(u"no room");
        return DISP_E_EXCEPTION;
      case kDying:
        exception->wCode = kThreadDeathCode;
        return DISP_E_EXCEPTION;
      case kRecord:
        return S_OK;
      case kWidth:
        result->vt = VT_I4;
        result->lVal = 40;
        return S_OK;
      case kGrow:
        return S_OK;
      case kFill: {
        // Sets the first element of the array it is given in place.
        const VARIANT& array = arg(0);
        if (!(array.vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
        // Index 0 suits an array whose lower bound is 0, and its elements must be variants,
        // because a pointer to a VARIANT is passed.
        LONG first = 0;
        VARIANT filled;
        VariantInit(&filled);
        filled.vt = VT_I4;
        filled.lVal = 99;
        return SafeArrayPutElement(array.parray, &first, &filled);
      }
    }
    // Described members without a case also end here: Count has the id 2 in the type library, but
    // this object does not carry it out.
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT GetDispID(BSTR name, DWORD flags, DISPID* id) override {
    EXPECT_TRUE(flags & fdexNameCaseInsensitive);
    return GetIDsOfNames(IID{}, &name, 1, 0, id);
  }
  // IDispatchEx has no parameter for the faulty argument, so a local takes it and the index that
  // kMismatch reports is dropped.
  HRESULT InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   IServiceProvider*) override {
    UINT argError = 0;
    return Invoke(id, IID{}, lcid, flags, params, result, exception, &argError);
  }
  HRESULT DeleteMemberByName(BSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteMemberByDispID(DISPID) override { return E_NOTIMPL; }
  // Grow and Sub are reported as methods; any other id, even an unknown one, counts as a readable
  // and writable property.
  HRESULT GetMemberProperties(DISPID id, DWORD, DWORD* properties) override {
    *properties = id == kGrow || id == kSub ? fdexPropCanCall : fdexPropCanGet | fdexPropCanPut;
    return S_OK;
  }
  HRESULT GetMemberName(DISPID id, BSTR* name) override {
    *name = SysAllocString(id == kWidth ? u"Width" : u"Grow");
    return S_OK;
  }
  /// Lists Width and Grow.
  HRESULT GetNextDispID(DWORD, DISPID id, DISPID* next) override {
    // The walk goes from DISPID_STARTENUM to kWidth to kGrow; asking for the member after kGrow
    // gives S_FALSE and leaves `next` untouched.
    if (id == DISPID_STARTENUM) {
      ++listings;
      *next = kWidth;
    } else if (id == kWidth) {
      *next = kGrow;
    } else {
      return S_FALSE;
    }
    return S_OK;
  }
  HRESULT GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }

  int lookups = 0;
  /// How often the members were listed from the start.
  int listings = 0;
  int invocations = 0;
  WORD lastFlags = 0;
  std::vector<VARTYPE> argTypes;
  OwnedVariant name;

 private:
  bool extensible_;
  InterfacePtr<ITypeInfo> info_;
  InterfacePtr<ITypeInfo> class_;
};

}  // namespace vorn::test
