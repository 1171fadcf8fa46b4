#pragma once

#include <vorn/ole/types.h>

// Late-bound calls: members are found by name and called by number with their arguments in VARIANTs.

namespace vorn {

struct ITypeInfo;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;
inline constexpr DISPID DISPID_NEWENUM = -4;
inline constexpr DISPID DISPID_EVALUATE = -5;
inline constexpr DISPID DISPID_CONSTRUCTOR = -6;
inline constexpr DISPID DISPID_DESTRUCTOR = -7;
inline constexpr DISPID DISPID_COLLECT = -8;
/// Where GetNextDispID starts.
inline constexpr DISPID DISPID_STARTENUM = -1;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

/// The arguments of a call, the last one first; the named ones come first and carry their DISPIDs.
struct DISPPARAMS {
  VARIANTARG* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};

/// A failure described by the callee. `pfnDeferredFillIn`, when set, completes the record before it is read.
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

struct VORN_API IDispatch : IUnknown {
  static constexpr GUID kIid = "00020400-0000-0000-c000-000000000046"_guid;

  /// 1 when GetTypeInfo describes the object, else 0.
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) = 0;
  /// The member's DISPID, then those of its named parameters; an unknown name gives DISPID_UNKNOWN and
  /// DISP_E_UNKNOWNNAME.
  virtual HRESULT GetIDsOfNames(const IID& reserved, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
  /// `result`, `exception` and `argError` may be null. A failure described in `exception` gives DISP_E_EXCEPTION.
  virtual HRESULT Invoke(DISPID member, const IID& reserved, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argError) = 0;
};

/// GetDispID: names are compared without regard to case unless asked otherwise.
inline constexpr DWORD fdexNameCaseSensitive = 0x1;
inline constexpr DWORD fdexNameEnsure = 0x2;
inline constexpr DWORD fdexNameImplicit = 0x4;
inline constexpr DWORD fdexNameCaseInsensitive = 0x8;

/// GetNextDispID: the default members only, or every member.
inline constexpr DWORD fdexEnumDefault = 0x1;
inline constexpr DWORD fdexEnumAll = 0x2;

/// What GetMemberProperties says of a member.
inline constexpr DWORD fdexPropCanGet = 0x1;
inline constexpr DWORD fdexPropCannotGet = 0x2;
inline constexpr DWORD fdexPropCanPut = 0x4;
inline constexpr DWORD fdexPropCannotPut = 0x8;
inline constexpr DWORD fdexPropCanPutRef = 0x10;
inline constexpr DWORD fdexPropCannotPutRef = 0x20;
inline constexpr DWORD fdexPropNoSideEffects = 0x40;
inline constexpr DWORD fdexPropDynamicType = 0x80;
inline constexpr DWORD fdexPropCanCall = 0x100;
inline constexpr DWORD fdexPropCannotCall = 0x200;
inline constexpr DWORD fdexPropCanConstruct = 0x400;
inline constexpr DWORD fdexPropCannotConstruct = 0x800;
inline constexpr DWORD fdexPropCanSourceEvents = 0x1000;
inline constexpr DWORD fdexPropCannotSourceEvents = 0x2000;
inline constexpr DWORD grfdexPropCanAll = fdexPropCanGet | fdexPropCanPut | fdexPropCanPutRef | fdexPropCanCall |
                                          fdexPropCanConstruct | fdexPropCanSourceEvents;
inline constexpr DWORD grfdexPropAll = 0x3FFF;

struct IServiceProvider;

/// A dispatch interface whose members can be listed, described and, where the object allows, added and removed.
struct VORN_API IDispatchEx : IDispatch {
  static constexpr GUID kIid = "a6ef9860-c720-11d0-9337-00a0c90dcaa9"_guid;
  using Base = IDispatch;

  virtual HRESULT GetDispID(BSTR name, DWORD grfdex, DISPID* id) = 0;
  /// Invoke without the interface and the argument-error index; `caller` may be null.
  virtual HRESULT InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           IServiceProvider* caller) = 0;
  virtual HRESULT DeleteMemberByName(BSTR name, DWORD grfdex) = 0;
  virtual HRESULT DeleteMemberByDispID(DISPID id) = 0;
  /// The fdexProp bits of the member, masked with `fetch`.
  virtual HRESULT GetMemberProperties(DISPID id, DWORD fetch, DWORD* flags) = 0;
  /// A new BSTR that the caller frees.
  virtual HRESULT GetMemberName(DISPID id, BSTR* name) = 0;
  /// The member after `id`, DISPID_STARTENUM starting the walk; S_FALSE after the last.
  virtual HRESULT GetNextDispID(DWORD grfdex, DISPID id, DISPID* next) = 0;
  virtual HRESULT GetNameSpaceParent(IUnknown** out) = 0;
};

/// Walks a collection; `Next` gives S_FALSE when fewer than asked remain.
struct VORN_API IEnumVARIANT : IUnknown {
  static constexpr GUID kIid = "00020404-0000-0000-c000-000000000046"_guid;

  virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** out) = 0;
};

}  // namespace vorn
