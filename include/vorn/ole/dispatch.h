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

/// Walks a collection; `Next` gives S_FALSE when fewer than asked remain.
struct VORN_API IEnumVARIANT : IUnknown {
  static constexpr GUID kIid = "00020404-0000-0000-c000-000000000046"_guid;

  virtual HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumVARIANT** out) = 0;
};

}  // namespace vorn
