#pragma once

#include <vector>

#include <vorn/ole/owned.h>

// VARIANTs that tests hand over: numbers, texts, and by-reference ones whose pointer is null, as a careless client may
// give them.

namespace vorn::test {

inline OwnedVariant number(int32_t value) {
  OwnedVariant v;
  v.get().vt = VT_I4;
  v.get().lVal = value;
  return v;
}

inline OwnedVariant text(const char16_t* value) {
  OwnedVariant v;
  v.get().vt = VT_BSTR;
  v.get().bstrVal = SysAllocString(value);
  return v;
}

/// Every by-reference type from VT_EMPTY to VT_CLSID, each also as an array.
inline std::vector<VARTYPE> every_reference_type() {
  std::vector<VARTYPE> types;
  for (VARTYPE vt = VT_EMPTY; vt <= VT_CLSID; ++vt) {
    types.push_back(vt | VT_BYREF);
    types.push_back(vt | VT_ARRAY | VT_BYREF);
  }
  return types;
}

/// What reading a null reference of type `vt` gives: S_OK (Undefined) for the types that refer to nothing,
/// E_INVALIDARG for a type that a reference may hold, DISP_E_BADVARTYPE for the others.
inline HRESULT null_reference_result(VARTYPE vt) {
  const VARTYPE referred = vt & ~VT_BYREF;
  if (referred == VT_EMPTY || referred == VT_NULL || referred == VT_VOID) return S_OK;
  const bool held = (referred & VT_ARRAY) || (referred >= VT_I2 && referred <= VT_DECIMAL) ||
                    (referred >= VT_I1 && referred <= VT_UINT);
  return held ? E_INVALIDARG : DISP_E_BADVARTYPE;
}

}  // namespace vorn::test
