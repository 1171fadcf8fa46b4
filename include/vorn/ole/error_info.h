#pragma once

#include <vorn/ole/types.h>

// Each thread keeps at most one error description, set by the object that failed and taken by its caller.

namespace vorn {

struct VORN_API IErrorInfo : IUnknown {
  static constexpr GUID kIid = "1cf2b120-547d-101b-8e65-08002b2bd119"_guid;

  /// The interface that defined the error.
  virtual HRESULT GetGUID(GUID* out) = 0;
  /// The caller owns the BSTRs.
  virtual HRESULT GetSource(BSTR* out) = 0;
  virtual HRESULT GetDescription(BSTR* out) = 0;
  virtual HRESULT GetHelpFile(BSTR* out) = 0;
  virtual HRESULT GetHelpContext(DWORD* out) = 0;
};

struct VORN_API ICreateErrorInfo : IUnknown {
  static constexpr GUID kIid = "22f03340-547d-101b-8e65-08002b2bd119"_guid;

  /// The texts are copied; null sets an empty one.
  virtual HRESULT SetGUID(const GUID& guid) = 0;
  virtual HRESULT SetSource(LPCOLESTR source) = 0;
  virtual HRESULT SetDescription(LPCOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPCOLESTR file) = 0;
  virtual HRESULT SetHelpContext(DWORD context) = 0;
};

/// Answered by an object that sets error descriptions for the interface asked about (S_OK) or not (S_FALSE).
struct VORN_API ISupportErrorInfo : IUnknown {
  static constexpr GUID kIid = "df0b3d60-548f-101b-8e65-08002b2bd119"_guid;

  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;
};

/// A new, empty description that answers both interfaces.
VORN_API HRESULT CreateErrorInfo(ICreateErrorInfo** out) noexcept;

/// Replaces the calling thread's description (null clears it); `reserved` must be 0.
VORN_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) noexcept;

/// Takes the calling thread's description, leaving none: S_OK with it, or S_FALSE with null.
VORN_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out) noexcept;

}  // namespace vorn
