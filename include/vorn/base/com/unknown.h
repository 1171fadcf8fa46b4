#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>

namespace vorn {

/// The outcome of a component-model operation. Negative values are failures.
using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);

constexpr bool succeeded(HRESULT result) { return result >= 0; }
constexpr bool failed(HRESULT result) { return result < 0; }

/// The root of every interface. An interface is a struct of pure operations with its ID in `kIid`; one that extends
/// another interface also names it: `using Base = IParent;`.
///
/// Classes get these three operations from <vorn/base/com/implements.h>, and callers leave them to `InterfacePtr`.
///
/// An object is for one thread at a time unless its declaration says that any thread may use it; the services reached
/// through the process are safe on any thread.
struct VORN_API IUnknown {
  static constexpr GUID kIid = "00000000-0000-0000-c000-000000000046"_guid;

  /// Stores a counted pointer to the interface `iid`, or null with E_NOINTERFACE. A null `out` gives E_POINTER.
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;

  /// Both return the new count. The last `Release` destroys the object; see `kReleaseMayThrow`.
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct VORN_API IClassFactory : IUnknown {
  static constexpr GUID kIid = "00000001-0000-0000-c000-000000000046"_guid;

  /// Makes an object, aggregated inside `outer` unless that is null, and asks it for `iid`.
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;

  /// Takes or drops a lock on the module.
  virtual HRESULT LockServer(bool lock) = 0;
};

/// Answered by objects that count no references, so that whoever made one can destroy it.
struct VORN_API IBundleDisposal : IUnknown {
  static constexpr GUID kIid = "2a407ba6-ee87-47bf-8896-bde7f3109be1"_guid;

  virtual void dispose() = 0;
};

}  // namespace vorn
