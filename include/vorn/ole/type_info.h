#pragma once

#include <vorn/base/com/interface_ptr.h>
#include <vorn/ole/dispatch.h>
#include <vorn/ole/types.h>

// Type descriptions of automation objects, and the libraries that hold them. The records keep the layouts that their
// readers expect; the pointers in them belong to the object that gave them out.

namespace vorn {

struct ITypeLib;
struct ITypeComp;

inline constexpr MEMBERID MEMBERID_NIL = -1;

enum TYPEKIND : int32_t {
  TKIND_ENUM = 0,
  TKIND_RECORD = 1,
  TKIND_MODULE = 2,
  TKIND_INTERFACE = 3,
  TKIND_DISPATCH = 4,
  TKIND_COCLASS = 5,
  TKIND_ALIAS = 6,
  TKIND_UNION = 7,
};

enum FUNCKIND : int32_t {
  FUNC_VIRTUAL = 0,
  FUNC_PUREVIRTUAL = 1,
  FUNC_NONVIRTUAL = 2,
  FUNC_STATIC = 3,
  FUNC_DISPATCH = 4
};

enum INVOKEKIND : int32_t {
  INVOKE_FUNC = 1,
  INVOKE_PROPERTYGET = 2,
  INVOKE_PROPERTYPUT = 4,
  INVOKE_PROPERTYPUTREF = 8,
};

enum CALLCONV : int32_t { CC_FASTCALL = 0, CC_CDECL = 1, CC_PASCAL = 2, CC_MACPASCAL = 3, CC_STDCALL = 4 };

enum VARKIND : int32_t { VAR_PERINSTANCE = 0, VAR_STATIC = 1, VAR_CONST = 2, VAR_DISPATCH = 3 };

inline constexpr USHORT PARAMFLAG_NONE = 0x00;
inline constexpr USHORT PARAMFLAG_FIN = 0x01;
inline constexpr USHORT PARAMFLAG_FOUT = 0x02;
inline constexpr USHORT PARAMFLAG_FLCID = 0x04;
inline constexpr USHORT PARAMFLAG_FRETVAL = 0x08;
inline constexpr USHORT PARAMFLAG_FOPT = 0x10;
inline constexpr USHORT PARAMFLAG_FHASDEFAULT = 0x20;

inline constexpr WORD TYPEFLAG_FAPPOBJECT = 0x0001;
inline constexpr WORD TYPEFLAG_FCANCREATE = 0x0002;
inline constexpr WORD TYPEFLAG_FHIDDEN = 0x0010;
inline constexpr WORD TYPEFLAG_FDUAL = 0x0040;
inline constexpr WORD TYPEFLAG_FNONEXTENSIBLE = 0x0080;
inline constexpr WORD TYPEFLAG_FOLEAUTOMATION = 0x0100;
inline constexpr WORD TYPEFLAG_FDISPATCHABLE = 0x1000;

/// Flags of a function (FUNCDESC::wFuncFlags) and of a variable (VARDESC::wVarFlags), which share their values.
inline constexpr WORD FUNCFLAG_FHIDDEN = 0x0040;
inline constexpr WORD FUNCFLAG_FDEFAULTBIND = 0x0020;
inline constexpr WORD FUNCFLAG_FNONBROWSABLE = 0x0400;
inline constexpr WORD VARFLAG_FREADONLY = 0x0001;
inline constexpr WORD VARFLAG_FDEFAULTBIND = 0x0020;
inline constexpr WORD VARFLAG_FHIDDEN = 0x0040;
inline constexpr WORD VARFLAG_FNONBROWSABLE = 0x0400;

inline constexpr INT IMPLTYPEFLAG_FDEFAULT = 0x1;
inline constexpr INT IMPLTYPEFLAG_FSOURCE = 0x2;

struct ARRAYDESC;

/// A type: `vt`, with the pointed-to type for VT_PTR and VT_SAFEARRAY, the bounds for VT_CARRAY, and the referenced
/// type for VT_USERDEFINED.
struct TYPEDESC {
  union {
    TYPEDESC* lptdesc;
    ARRAYDESC* lpadesc;
    HREFTYPE hreftype;
  };
  VARTYPE vt;
};

/// A C array: its element type and `cDims` bounds.
struct ARRAYDESC {
  TYPEDESC tdescElem;
  USHORT cDims;
  SAFEARRAYBOUND rgbounds[1];
};

/// A parameter's default value.
struct PARAMDESCEX {
  ULONG cBytes;
  VARIANTARG varDefaultValue;
};

struct PARAMDESC {
  PARAMDESCEX* pparamdescex;  // with PARAMFLAG_FHASDEFAULT
  USHORT wParamFlags;
};

struct IDLDESC {
  uintptr_t dwReserved;
  USHORT wIDLFlags;
};

struct ELEMDESC {
  TYPEDESC tdesc;
  union {
    IDLDESC idldesc;
    PARAMDESC paramdesc;
  };
};

struct TYPEATTR {
  GUID guid;
  LCID lcid;
  DWORD dwReserved;
  MEMBERID memidConstructor;
  MEMBERID memidDestructor;
  LPOLESTR lpstrSchema;
  ULONG cbSizeInstance;
  TYPEKIND typekind;
  WORD cFuncs;
  WORD cVars;
  WORD cImplTypes;
  WORD cbSizeVft;
  WORD cbAlignment;
  WORD wTypeFlags;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  TYPEDESC tdescAlias;
  IDLDESC idldescType;
};

struct FUNCDESC {
  MEMBERID memid;
  SCODE* lprgscode;
  ELEMDESC* lprgelemdescParam;
  FUNCKIND funckind;
  INVOKEKIND invkind;
  CALLCONV callconv;
  SHORT cParams;
  SHORT cParamsOpt;
  SHORT oVft;
  SHORT cScodes;
  ELEMDESC elemdescFunc;
  WORD wFuncFlags;
};

struct VARDESC {
  MEMBERID memid;
  LPOLESTR lpstrSchema;
  union {
    ULONG oInst;          // VAR_PERINSTANCE and VAR_DISPATCH
    VARIANT* lpvarValue;  // VAR_CONST
  };
  ELEMDESC elemdescVar;
  WORD wVarFlags;
  VARKIND varkind;
};

struct TLIBATTR {
  GUID guid;
  LCID lcid;
  SYSKIND syskind;
  WORD wMajorVerNum;
  WORD wMinorVerNum;
  WORD wLibFlags;
};

/// One type: an interface, a dispatch interface, a class, a record, an enumeration, an alias, a union or a module.
/// Every text given out is a new BSTR that the caller frees.
struct VORN_API ITypeInfo : IUnknown {
  static constexpr GUID kIid = "00020401-0000-0000-c000-000000000046"_guid;

  virtual HRESULT GetTypeAttr(TYPEATTR** out) = 0;
  virtual HRESULT GetTypeComp(ITypeComp** out) = 0;
  virtual HRESULT GetFuncDesc(UINT index, FUNCDESC** out) = 0;
  virtual HRESULT GetVarDesc(UINT index, VARDESC** out) = 0;
  /// The member's name and then its parameters' names, at most `max`; `*count` says how many were written.
  virtual HRESULT GetNames(MEMBERID memid, BSTR* names, UINT max, UINT* count) = 0;
  virtual HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* out) = 0;
  virtual HRESULT GetImplTypeFlags(UINT index, INT* out) = 0;
  virtual HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) = 0;
  /// Calls the member on `instance`, an IDispatch.
  virtual HRESULT Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argError) = 0;
  /// Any output may be null.
  virtual HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) = 0;
  virtual HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND kind, BSTR* dll, BSTR* entry, WORD* ordinal) = 0;
  virtual HRESULT GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) = 0;
  virtual HRESULT AddressOfMember(MEMBERID memid, INVOKEKIND kind, void** out) = 0;
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT GetMops(MEMBERID memid, BSTR* out) = 0;
  virtual HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) = 0;
  virtual void ReleaseTypeAttr(TYPEATTR* attr) = 0;
  virtual void ReleaseFuncDesc(FUNCDESC* desc) = 0;
  virtual void ReleaseVarDesc(VARDESC* desc) = 0;
};

/// A collection of types.
struct VORN_API ITypeLib : IUnknown {
  static constexpr GUID kIid = "00020402-0000-0000-c000-000000000046"_guid;

  virtual UINT GetTypeInfoCount() = 0;
  virtual HRESULT GetTypeInfo(UINT index, ITypeInfo** out) = 0;
  virtual HRESULT GetTypeInfoType(UINT index, TYPEKIND* out) = 0;
  virtual HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** out) = 0;
  virtual HRESULT GetLibAttr(TLIBATTR** out) = 0;
  virtual HRESULT GetTypeComp(ITypeComp** out) = 0;
  /// Index -1 describes the library itself. Any output may be null.
  virtual HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) = 0;
  /// `hash` is LHashValOfNameSys of the name, or 0. A name found is written over `name` in its stored letter case.
  virtual HRESULT IsName(LPOLESTR name, ULONG hash, bool* found) = 0;
  /// Up to `*count` types and member IDs that carry the name; `*count` becomes the number written.
  virtual HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids, USHORT* count) = 0;
  virtual void ReleaseTLibAttr(TLIBATTR* attr) = 0;
};

/// Fills a type. Indexes out of range give TYPE_E_ELEMENTNOTFOUND.
struct VORN_API ICreateTypeInfo : IUnknown {
  static constexpr GUID kIid = "00020405-0000-0000-c000-000000000046"_guid;

  virtual HRESULT SetGuid(const GUID& guid) = 0;
  virtual HRESULT SetTypeFlags(UINT flags) = 0;
  virtual HRESULT SetDocString(LPCOLESTR doc) = 0;
  virtual HRESULT SetHelpContext(DWORD context) = 0;
  virtual HRESULT SetVersion(WORD major, WORD minor) = 0;
  virtual HRESULT AddRefTypeInfo(ITypeInfo* info, HREFTYPE* out) = 0;
  /// The description is copied.
  virtual HRESULT AddFuncDesc(UINT index, FUNCDESC* desc) = 0;
  virtual HRESULT AddImplType(UINT index, HREFTYPE href) = 0;
  virtual HRESULT SetImplTypeFlags(UINT index, INT flags) = 0;
  virtual HRESULT SetAlignment(WORD alignment) = 0;
  virtual HRESULT SetSchema(LPOLESTR schema) = 0;
  virtual HRESULT AddVarDesc(UINT index, VARDESC* desc) = 0;
  virtual HRESULT SetFuncAndParamNames(UINT index, LPOLESTR* names, UINT count) = 0;
  virtual HRESULT SetVarName(UINT index, LPOLESTR name) = 0;
  virtual HRESULT SetTypeDescAlias(TYPEDESC* desc) = 0;
  virtual HRESULT DefineFuncAsDllEntry(UINT index, LPOLESTR dll, LPOLESTR entry) = 0;
  virtual HRESULT SetFuncDocString(UINT index, LPOLESTR doc) = 0;
  virtual HRESULT SetVarDocString(UINT index, LPOLESTR doc) = 0;
  virtual HRESULT SetFuncHelpContext(UINT index, DWORD context) = 0;
  virtual HRESULT SetVarHelpContext(UINT index, DWORD context) = 0;
  virtual HRESULT SetMops(UINT index, BSTR mops) = 0;
  virtual HRESULT SetTypeIdldesc(IDLDESC* desc) = 0;
  /// Assigns the virtual-table offsets and sizes, and checks that no two members clash.
  virtual HRESULT LayOut() = 0;
};

/// Fills a library.
struct VORN_API ICreateTypeLib : IUnknown {
  static constexpr GUID kIid = "00020406-0000-0000-c000-000000000046"_guid;

  virtual HRESULT CreateTypeInfo(LPOLESTR name, TYPEKIND kind, ICreateTypeInfo** out) = 0;
  virtual HRESULT SetName(LPOLESTR name) = 0;
  virtual HRESULT SetVersion(WORD major, WORD minor) = 0;
  virtual HRESULT SetGuid(const GUID& guid) = 0;
  virtual HRESULT SetDocString(LPOLESTR doc) = 0;
  virtual HRESULT SetHelpFileName(LPOLESTR file) = 0;
  virtual HRESULT SetHelpContext(DWORD context) = 0;
  virtual HRESULT SetLcid(LCID lcid) = 0;
  virtual HRESULT SetLibFlags(UINT flags) = 0;
  virtual HRESULT SaveAllChanges() = 0;
};

/// Offered by an object that can describe its class: the coclass, with its incoming and source interfaces.
struct VORN_API IProvideClassInfo : IUnknown {
  static constexpr GUID kIid = "b196b283-bab4-101a-b69c-00aa00341d07"_guid;

  virtual HRESULT GetClassInfo(ITypeInfo** out) = 0;
};

/// A new, empty type library held in memory, which answers ICreateTypeLib and ITypeLib. Its types share its count, so
/// a type that a client holds keeps the whole library. Reading and filling it may run on several threads at once.
VORN_API InterfacePtr<ICreateTypeLib> create_type_library();

/// The hash of a name that type libraries index by: equal for names that are equal without regard to case. The system
/// kind and locale don't change it.
VORN_API ULONG LHashValOfNameSys(SYSKIND kind, LCID lcid, LPCOLESTR name) noexcept;

/// "stdole32.tlb", in any letter case, gives the built-in library of the standard interfaces: IUnknown and IDispatch.
/// No other library is read: TYPE_E_CANTLOADLIBRARY.
VORN_API HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** out) noexcept;

}  // namespace vorn
