/*
 * Carries the description of an error from the code that failed to its caller, through one slot
 * per thread. CreateErrorInfo makes an object to be filled through ICreateErrorInfo, SetErrorInfo
 * puts its IErrorInfo in the slot, and GetErrorInfo takes it out again.
 */
#include <vorn/base/com/implements.h>
#include <vorn/base/strings.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/error_info.h>

#include "ole/guarded.h"

namespace vorn {
namespace {

class ErrorInfo final : public Implements<ErrorInfo, IErrorInfo, ICreateErrorInfo> {
 public:
  HRESULT GetGUID(GUID* out) override {
    if (!out) return E_INVALIDARG;
    *out = guid_;
    return S_OK;
  }
  HRESULT GetSource(BSTR* out) override { return copy(source_, out); }
  HRESULT GetDescription(BSTR* out) override { return copy(description_, out); }
  HRESULT GetHelpFile(BSTR* out) override { return copy(helpFile_, out); }
  HRESULT GetHelpContext(DWORD* out) override {
    if (!out) return E_INVALIDARG;
    *out = helpContext_;
    return S_OK;
  }

  HRESULT SetGUID(const GUID& guid) override {
    guid_ = guid;
    return S_OK;
  }
  HRESULT SetSource(LPCOLESTR source) override { return assign(source_, source); }
  HRESULT SetDescription(LPCOLESTR description) override { return assign(description_, description); }
  HRESULT SetHelpFile(LPCOLESTR file) override { return assign(helpFile_, file); }
  HRESULT SetHelpContext(DWORD context) override {
    helpContext_ = context;
    return S_OK;
  }

 private:
  // Gives the caller a new string to free. Empty text still yields an allocated string, so null
  // here means only that memory ran out.
  static HRESULT copy(const WString& text, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  static HRESULT assign(WString& text, LPCOLESTR value) {
    // Building the string may throw, which must not cross the interface; a null value clears the
    // text.
    return ole::guarded([&] {
      text = value ? WString(value) : WString();
      return S_OK;
    });
  }

  GUID guid_;
  WString source_, description_, helpFile_;
  DWORD helpContext_ = 0;
};

/// Each thread's description; released with the thread.
thread_local InterfacePtr<IErrorInfo> t_errorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** out) noexcept {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  return ole::guarded([&] {
    *out = make<ErrorInfo>().detach();
    return S_OK;
  });
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) noexcept {
  if (reserved != 0) return E_INVALIDARG;
  // The old object is released on return, when the slot already holds the new one, so a destructor
  // that calls back here finds the slot settled. A null info empties the slot.
  InterfacePtr<IErrorInfo> old = std::exchange(t_errorInfo, InterfacePtr<IErrorInfo>(info));
  return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out) noexcept {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (reserved != 0) return E_INVALIDARG;
  *out = t_errorInfo.detach();
  // The slot gave its reference to the caller and is now empty, so a second call in a row returns
  // S_FALSE.
  return *out ? S_OK : S_FALSE;
}

}  // namespace vorn
