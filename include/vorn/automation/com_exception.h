#pragma once

#include <vorn/errors/coded_exception.h>
#include <vorn/ole/types.h>

namespace vorn {

/// A failed automation call, with its HRESULT. Its record is {root, HRESULT as a signed 32-bit number}.
class VORN_API COMException : public CodedException<COMException, HRESULT> {
 public:
  static constexpr GUID kClsid = "4061180c-eee5-4ee5-bfe6-021f7c0becb1"_guid;

  /// The description is errorDescription(hr); 0 gives an empty one.
  explicit COMException(HRESULT hr = S_OK);

  HRESULT hresult() const noexcept { return reason(); }

  /// "-2147352573(0x80020003): " and the system's text for a code that has one; else "IDispatch error #n" for the
  /// codes from 0x80040201 to 0x8004FFFF (n is the low word less 0x200); else "Unknown error 0x…" in hexadecimal.
  static WString errorDescription(HRESULT hr);
};

/// Throws COMException(hr) when `hr` is a failure.
inline void check_hresult(HRESULT hr) {
  if (failed(hr)) throw COMException(hr);
}

}  // namespace vorn
