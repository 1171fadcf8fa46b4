#include <initializer_list>
#include <new>
#include <string_view>

#include <vorn/base/com/implements.h>
#include <vorn/ole/type_info.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

constexpr GUID kStandardLibraryGuid = "00020430-0000-0000-c000-000000000046"_guid;
constexpr WORD kMajorVersion = 2;
constexpr MEMBERID kFieldIds = 0x40000000;
constexpr MEMBERID kUnknownIds = 0x60000000;
constexpr MEMBERID kDispatchIds = 0x60010000;
constexpr ULONG kGuidTailBytes = 8;

/// A type as a chain read from the outside in: {VT_PTR, VT_PTR, VT_VOID} is a pointer to a pointer. VT_USERDEFINED
/// stands for the GUID record.
using Shape = std::initializer_list<VARTYPE>;

struct Parameter {
  const char16_t* name;
  Shape shape;
  USHORT flags = PARAMFLAG_FIN;
};

struct Function {
  const char16_t* name;
  VARTYPE result;
  std::initializer_list<Parameter> parameters;
};

const Function kUnknownFunctions[] = {
    {u"QueryInterface",
     VT_HRESULT,
     {{u"riid", {VT_PTR, VT_USERDEFINED}}, {u"ppvObj", {VT_PTR, VT_PTR, VT_VOID}, PARAMFLAG_FOUT}}},
    {u"AddRef", VT_UI4, {}},
    {u"Release", VT_UI4, {}},
};

const Function kDispatchFunctions[] = {
    {u"GetTypeInfoCount", VT_HRESULT, {{u"pctinfo", {VT_PTR, VT_UINT}, PARAMFLAG_FOUT}}},
    {u"GetTypeInfo",
     VT_HRESULT,
     {{u"itinfo", {VT_UINT}}, {u"lcid", {VT_UI4}}, {u"pptinfo", {VT_PTR, VT_PTR, VT_VOID}, PARAMFLAG_FOUT}}},
    {u"GetIDsOfNames",
     VT_HRESULT,
     {{u"riid", {VT_PTR, VT_USERDEFINED}},
      {u"rgszNames", {VT_PTR, VT_PTR, VT_I1}},
      {u"cNames", {VT_UINT}},
      {u"lcid", {VT_UI4}},
      {u"rgdispid", {VT_PTR, VT_I4}, PARAMFLAG_FOUT}}},
    {u"Invoke",
     VT_HRESULT,
     {{u"dispidMember", {VT_I4}},
      {u"riid", {VT_PTR, VT_USERDEFINED}},
      {u"lcid", {VT_UI4}},
      {u"wFlags", {VT_UI2}},
      {u"pdispparams", {VT_PTR, VT_VOID}},
      {u"pvarResult", {VT_PTR, VT_VARIANT}, PARAMFLAG_FOUT},
      {u"pexcepinfo", {VT_PTR, VT_VOID}, PARAMFLAG_FOUT},
      {u"puArgErr", {VT_PTR, VT_UINT}, PARAMFLAG_FOUT}}},
};

struct BuildFailure {
  HRESULT result;
};

void check(HRESULT result) {
  if (failed(result)) throw BuildFailure{result};
}

/// Room for the chains of one type description; the library copies them.
struct Chain {
  TYPEDESC links[4];
  TYPEDESC& of(Shape shape, HREFTYPE guid) {
    TYPEDESC* link = links;
    for (auto vt = shape.begin(); vt != shape.end(); ++vt, ++link) {
      link->vt = *vt;
      if (*vt == VT_PTR) link->lptdesc = link + 1;
      if (*vt == VT_USERDEFINED) link->hreftype = guid;
    }
    return links[0];
  }
};

InterfacePtr<ICreateTypeInfo> create(ICreateTypeLib& library, const char16_t* name, TYPEKIND kind) {
  ICreateTypeInfo* type = nullptr;
  check(library.CreateTypeInfo(const_cast<LPOLESTR>(name), kind, &type));
  return InterfacePtr<ICreateTypeInfo>::adopt(type);
}

InterfacePtr<ICreateTypeInfo> guid_record(ICreateTypeLib& library) {
  InterfacePtr<ICreateTypeInfo> record = create(library, u"GUID", TKIND_RECORD);
  ARRAYDESC tail{{{}, VT_UI1}, 1, {{kGuidTailBytes, 0}}};
  const struct {
    const char16_t* name;
    TYPEDESC type;
  } fields[] = {
      {u"Data1", {{}, VT_UI4}},
      {u"Data2", {{}, VT_UI2}},
      {u"Data3", {{}, VT_UI2}},
      {u"Data4", {{.lpadesc = &tail}, VT_CARRAY}},
  };
  UINT index = 0;
  for (const auto& field : fields) {
    VARDESC var{};
    var.memid = kFieldIds + static_cast<MEMBERID>(index);
    var.varkind = VAR_PERINSTANCE;
    var.elemdescVar.tdesc = field.type;
    check(record->AddVarDesc(index, &var));
    check(record->SetVarName(index, const_cast<LPOLESTR>(field.name)));
    ++index;
  }
  check(record->LayOut());
  return record;
}

void add_functions(ICreateTypeInfo& type, const Function* first, const Function* last, MEMBERID firstId,
                   HREFTYPE guid) {
  UINT index = 0;
  for (const Function* f = first; f != last; ++f, ++index) {
    ELEMDESC params[8]{};
    Chain chains[8];
    LPOLESTR names[9] = {const_cast<LPOLESTR>(f->name)};
    UINT count = 0;
    for (const Parameter& p : f->parameters) {
      params[count].tdesc = chains[count].of(p.shape, guid);
      params[count].paramdesc.wParamFlags = p.flags;
      names[++count] = const_cast<LPOLESTR>(p.name);
    }
    FUNCDESC desc{};
    desc.memid = firstId + static_cast<MEMBERID>(index);
    desc.lprgelemdescParam = params;
    desc.funckind = FUNC_PUREVIRTUAL;
    desc.invkind = INVOKE_FUNC;
    desc.callconv = CC_STDCALL;
    desc.cParams = static_cast<SHORT>(count);
    desc.elemdescFunc.tdesc.vt = f->result;
    check(type.AddFuncDesc(index, &desc));
    check(type.SetFuncAndParamNames(index, names, count + 1));
  }
}

InterfacePtr<ITypeLib> build_standard_library() {
  InterfacePtr<ICreateTypeLib> library = create_type_library();
  check(library->SetName(const_cast<LPOLESTR>(u"stdole")));
  check(library->SetDocString(const_cast<LPOLESTR>(u"OLE Automation")));
  check(library->SetGuid(kStandardLibraryGuid));
  check(library->SetVersion(kMajorVersion, 0));
  check(library->SetLcid(0));

  InterfacePtr<ICreateTypeInfo> record = guid_record(*library);
  InterfacePtr<ICreateTypeInfo> unknown = create(*library, u"IUnknown", TKIND_INTERFACE);
  InterfacePtr<ICreateTypeInfo> dispatch = create(*library, u"IDispatch", TKIND_INTERFACE);
  HREFTYPE guid;
  check(unknown->AddRefTypeInfo(query<ITypeInfo>(record.get()).get(), &guid));
  check(unknown->SetGuid(IUnknown::kIid));
  check(unknown->SetTypeFlags(TYPEFLAG_FHIDDEN));
  add_functions(*unknown, std::begin(kUnknownFunctions), std::end(kUnknownFunctions), kUnknownIds, guid);
  check(unknown->LayOut());

  HREFTYPE base;
  check(dispatch->AddRefTypeInfo(query<ITypeInfo>(unknown.get()).get(), &base));
  check(dispatch->AddImplType(0, base));
  check(dispatch->AddRefTypeInfo(query<ITypeInfo>(record.get()).get(), &guid));
  check(dispatch->SetGuid(IDispatch::kIid));
  add_functions(*dispatch, std::begin(kDispatchFunctions), std::end(kDispatchFunctions), kDispatchIds, guid);
  check(dispatch->LayOut());
  return query<ITypeLib>(library.get());
}

}  // namespace

HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out) noexcept {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!file || !equal_nocase(std::u16string_view(file), u"stdole32.tlb")) return TYPE_E_CANTLOADLIBRARY;
  try {
    // Made once for the module's life; a failed attempt is tried again by the next call.
    static const InterfacePtr<ITypeLib> standard = build_standard_library();
    *out = InterfacePtr<ITypeLib>(standard).detach();
    return S_OK;
  } catch (const BuildFailure& failure) {
    return failure.result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace vorn
