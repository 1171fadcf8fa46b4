#pragma once

#include <vorn/ole/types.h>

// Creating and finding objects. Every class lives in this process. Loading a component library registers its classes
// with the process, not here: a library whose classes automation clients create registers a factory for each, and the
// ProgIDs that name them, in its SCOM_Main, and revokes them when it unloads (docs/components.md shows one). Objects
// that other programs serve can't be reached, so the out-of-process contexts find nothing that the in-process ones
// don't. All of these may be called from any thread.

namespace vorn {

using CLSID = GUID;

/// Where an object may be served. Only the in-process contexts name classes here; the others are kept for callers
/// that pass them.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

/// The flags of `RegisterActiveObject`. The table holds a counted reference either way.
inline constexpr DWORD ACTIVEOBJECT_STRONG = 0x0;
inline constexpr DWORD ACTIVEOBJECT_WEAK = 0x1;

/// No class is registered under the CLSID or the ProgID asked for.
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);
/// No object is registered as active under the CLSID.
inline constexpr HRESULT MK_E_UNAVAILABLE = static_cast<HRESULT>(0x800401E3);

/// Makes `factory` (which must answer IClassFactory, else E_NOINTERFACE) the maker of `clsid` in the contexts of
/// `context` that lie in this process (E_INVALIDARG if none does), and stores the cookie that revokes it. The table
/// holds the factory counted. A later registration of the same CLSID hides an earlier one until it is revoked.
VORN_API HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* factory, DWORD context, DWORD* cookie) noexcept;

/// Drops a registration and its reference; an unknown cookie gives E_INVALIDARG.
VORN_API HRESULT CoRevokeClassObject(DWORD cookie) noexcept;

/// The factory of `clsid` registered for a context of `context`, counted, or REGDB_E_CLASSNOTREG.
VORN_API HRESULT CoGetClassObject(const CLSID& clsid, DWORD context, const IID& iid, void** out) noexcept;

/// Makes an object of `clsid` through its factory, aggregated in `outer` unless that is null, and asks it for `iid`.
/// The factory runs without any of the tables' locks held. REGDB_E_CLASSNOTREG if no factory serves `context`.
VORN_API HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                                  void** out) noexcept;

/// Names `clsid` by `progId`, which is compared without regard to letter case; a later registration of the same name
/// replaces the earlier one. An empty or null name gives E_INVALIDARG.
VORN_API HRESULT RegisterProgID(LPCOLESTR progId, const CLSID& clsid) noexcept;

/// Forgets the name; S_FALSE if it wasn't registered.
VORN_API HRESULT RevokeProgID(LPCOLESTR progId) noexcept;

/// The CLSID that `progId` names, exactly as written apart from letter case, or REGDB_E_CLASSNOTREG with the null GUID.
VORN_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out) noexcept;

/// Lists `object` as the running object of `clsid` and stores the number that revokes it. The table holds `object`
/// counted until then; the newest registration of a CLSID is the one found.
VORN_API HRESULT RegisterActiveObject(IUnknown* object, const CLSID& clsid, DWORD flags, DWORD* registration) noexcept;

/// Drops a registration and its reference; an unknown number gives E_INVALIDARG. `reserved` must be null.
VORN_API HRESULT RevokeActiveObject(DWORD registration, void* reserved) noexcept;

/// The running object of `clsid`, counted, or MK_E_UNAVAILABLE. `reserved` must be null.
VORN_API HRESULT GetActiveObject(const CLSID& clsid, void* reserved, IUnknown** out) noexcept;

/// Puts an object into its running state. Objects here run from their creation, so this only checks `object`.
VORN_API HRESULT OleRun(IUnknown* object) noexcept;

}  // namespace vorn
