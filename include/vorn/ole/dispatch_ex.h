#pragma once

#include <vorn/ole/dispatch.h>

// Objects whose members may come and go while they live: members are listed one after another, and named without
// regard to case on request.

namespace vorn {

struct IServiceProvider;

inline constexpr DWORD fdexNameCaseSensitive = 0x1;
inline constexpr DWORD fdexNameEnsure = 0x2;
inline constexpr DWORD fdexNameImplicit = 0x4;
inline constexpr DWORD fdexNameCaseInsensitive = 0x8;

inline constexpr DWORD fdexEnumDefault = 0x1;
inline constexpr DWORD fdexEnumAll = 0x2;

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

/// Where GetNextDispID starts.
inline constexpr DISPID DISPID_STARTENUM = DISPID_UNKNOWN;

struct VORN_API IDispatchEx : IDispatch {
  static constexpr GUID kIid = "a6ef9860-c720-11d0-9337-00a0c90dcaa9"_guid;
  using Base = IDispatch;

  /// DISP_E_UNKNOWNNAME for a name the object doesn't have, unless fdexNameEnsure adds it.
  virtual HRESULT GetDispID(BSTR name, DWORD flags, DISPID* id) = 0;
  /// `result`, `exception` and `caller` may be null.
  virtual HRESULT InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           IServiceProvider* caller) = 0;
  virtual HRESULT DeleteMemberByName(BSTR name, DWORD flags) = 0;
  virtual HRESULT DeleteMemberByDispID(DISPID id) = 0;
  /// The fdexProp bits of the member that `mask` asks for.
  virtual HRESULT GetMemberProperties(DISPID id, DWORD mask, DWORD* properties) = 0;
  /// A new BSTR that the caller frees.
  virtual HRESULT GetMemberName(DISPID id, BSTR* name) = 0;
  /// The member after `id`, DISPID_STARTENUM starting the list; S_FALSE after the last.
  virtual HRESULT GetNextDispID(DWORD flags, DISPID id, DISPID* next) = 0;
  virtual HRESULT GetNameSpaceParent(IUnknown** parent) = 0;
};

}  // namespace vorn
