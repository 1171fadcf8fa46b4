#pragma once

#include <vorn/ole/types.h>

namespace vorn::ole {

/// The bytes that one value of `vt` takes in an array or behind a reference; 0 for types that no array holds.
constexpr ULONG element_size(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
      return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
      return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
      return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return sizeof(void*);
    case VT_DECIMAL:
      return sizeof(DECIMAL);
    case VT_VARIANT:
      return sizeof(VARIANT);
    default:
      return 0;
  }
}

/// The feature of an array of `vt` that says what each element owns: FADF_BSTR, FADF_UNKNOWN, FADF_DISPATCH or
/// FADF_VARIANT; 0 for elements that are their bytes.
constexpr USHORT element_kind(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_VARIANT;
    default:
      return 0;
  }
}

/// Whether the descriptor lays out its elements as what it says they are: one element kind at most, elements of that
/// kind's size, a stored type of the same kind and size, records of the size that their IRecordInfo gives. When it
/// names no element type of its own, its element size must be that of `vt`, the type that a VARIANT gives it (VT_EMPTY
/// for none). A caller's descriptor that says otherwise would have its elements read, copied and freed as what they
/// are not.
bool lays_out(const SAFEARRAY* psa, VARTYPE vt = VT_EMPTY);

}  // namespace vorn::ole
