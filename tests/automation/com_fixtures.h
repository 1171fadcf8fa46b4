#pragma once

#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/ole/bstr.h>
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

inline constexpr GUID kShadeGuid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb01"_guid;
inline constexpr GUID kCalcIid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb02"_guid;
inline constexpr GUID kCalcEventsIid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb03"_guid;
inline constexpr GUID kCalcClsid = "6f0d1a20-3b44-4c55-8d66-7e8899aabb04"_guid;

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

inline ELEMDESC element(VARTYPE vt, USHORT flags = PARAMFLAG_FIN) {
  ELEMDESC e{};
  e.tdesc.vt = vt;
  e.paramdesc.wParamFlags = flags;
  return e;
}

class CalcLibrary {
 public:
  CalcLibrary() {
    ITypeLib* standard = nullptr;
    EXPECT_EQ(LoadTypeLib(u"stdole32.tlb", &standard), S_OK);
    standardLib = InterfacePtr<ITypeLib>::adopt(standard);
    ITypeInfo* dispatch = nullptr;
    EXPECT_EQ(standardLib->GetTypeInfoOfGuid(IDispatch::kIid, &dispatch), S_OK);
    dispatchInfo = InterfacePtr<ITypeInfo>::adopt(dispatch);

    auto shade = create(u"Shade", TKIND_ENUM, kShadeGuid);
    constant(*shade, 0, u"Light", 1);
    constant(*shade, 1, u"Dark", 2);
    EXPECT_EQ(shade->LayOut(), S_OK);
    shadeInfo = query<ITypeInfo>(shade.get());

    auto calc = create(u"ICalc", TKIND_DISPATCH, kCalcIid);
    implement(*calc, 0, dispatchInfo.get(), 0);
    HREFTYPE shadeRef = 0;
    EXPECT_EQ(calc->AddRefTypeInfo(shadeInfo.get(), &shadeRef), S_OK);
    UINT at = 0;
    function(*calc, at++, kNameId, INVOKE_PROPERTYGET, VT_BSTR, {}, {u"Name"});
    function(*calc, at++, kNameId, INVOKE_PROPERTYPUT, VT_VOID, {element(VT_BSTR)}, {u"Name", u"value"});
    function(*calc, at++, kCountId, INVOKE_PROPERTYGET, VT_I4, {}, {u"Count"});
    ELEMDESC tint{};
    tint.tdesc.vt = VT_USERDEFINED;
    tint.tdesc.hreftype = shadeRef;
    function(*calc, at++, kTintId, INVOKE_PROPERTYGET, VT_I4, {}, {u"Tint"}, 0, &tint);
    function(*calc, at++, kLevelId, INVOKE_PROPERTYPUT, VT_VOID, {element(VT_R8)}, {u"Level", u"value"});
    function(*calc, at++, kLevelId, INVOKE_PROPERTYGET, VT_R8, {}, {u"Level"});
    function(*calc, at++, kSubId, INVOKE_FUNC, VT_I4, {element(VT_I4), element(VT_I4)}, {u"Sub", u"a", u"b"});
    function(*calc, at++, kResetId, INVOKE_FUNC, VT_VOID, {}, {u"Reset"});
    ELEMDESC withDefault = element(VT_VARIANT, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT);
    PARAMDESCEX five{sizeof(PARAMDESCEX), {}};
    five.varDefaultValue.vt = VT_I4;
    five.varDefaultValue.lVal = 5;
    withDefault.paramdesc.pparamdescex = &five;
    function(*calc, at++, kOptId, INVOKE_FUNC, VT_VARIANT,
             {element(VT_VARIANT), element(VT_VARIANT, PARAMFLAG_FIN | PARAMFLAG_FOPT), withDefault},
             {u"Opt", u"a", u"b", u"c"}, 2);
    function(*calc, at++, kSecretId, INVOKE_FUNC, VT_VOID, {}, {u"Secret"}, 0, nullptr, FUNCFLAG_FHIDDEN);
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

  static void implement(ICreateTypeInfo& type, UINT index, ITypeInfo* base, INT flags) {
    HREFTYPE href = 0;
    ASSERT_EQ(type.AddRefTypeInfo(base, &href), S_OK);
    ASSERT_EQ(type.AddImplType(index, href), S_OK);
    ASSERT_EQ(type.SetImplTypeFlags(index, flags), S_OK);
  }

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
    const UINT count = kind == INVOKE_PROPERTYPUT ? 1 : static_cast<UINT>(list.size());
    ASSERT_EQ(type.SetFuncAndParamNames(index, list.data(), count), S_OK);
  }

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

  static LPOLESTR text(const char16_t* s) { return const_cast<LPOLESTR>(s); }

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
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (!info_) return E_NOTIMPL;
    *out = InterfacePtr<ITypeInfo>(info_).detach();
    return S_OK;
  }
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

}  // namespace vorn::test
