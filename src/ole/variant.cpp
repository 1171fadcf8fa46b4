/*
 * Initialises, clears and copies VARIANTs, by value or through a reference. VariantCopy keeps a
 * VT_BYREF value as a reference, while VariantCopyInd uses dereference to reach the value behind
 * it and copies that. Both empty the target with VariantClear. A copy that can fail is built in a
 * local and moved over the target only on success, so the target never holds a half-made value.
 */
#include <cstring>

#include <vorn/ole/bstr.h>
#include <vorn/ole/dispatch.h>
#include <vorn/ole/record_info.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>

#include "ole/element_size.h"
#include "ole/variant_parts.h"

namespace vorn {
namespace ole {

// Expects a tag without VT_BYREF, which the callers test first. VT_VARIANT is refused on its own,
// since one VARIANT holds another only by reference, but may pass as an array element.
bool is_plain_variant_type(VARTYPE vt) {
  if (vt & VT_ARRAY) {
    const VARTYPE element = vt & ~VT_ARRAY;
    return element == VT_RECORD || element_size(element) != 0;
  }
  return vt == VT_EMPTY || vt == VT_NULL || vt == VT_RECORD || vt == VT_HRESULT ||
         (vt != VT_VARIANT && element_size(vt) != 0);
}

// Gives a shallow view: pointers in `out` still belong to the original, so it must not be cleared.
// On failure `out` is VT_EMPTY.
HRESULT dereference(const VARIANT& byRef, VARIANT& out) {
  const VARTYPE vt = byRef.vt & ~VT_BYREF;
  VariantInit(&out);
  if (!byRef.byref) return E_INVALIDARG;
  if (vt & VT_ARRAY) {
    out.vt = vt;
    out.parray = *byRef.pparray;
  } else if (vt == VT_VARIANT) {
    if (byRef.pvarVal->vt & VT_BYREF) return E_INVALIDARG;
    std::memcpy(&out, byRef.pvarVal, sizeof out);
  } else if (vt == VT_DECIMAL) {
    out.decVal = *byRef.pdecVal;
    // decVal overlays the whole VARIANT, tag included, so the tag is set after it.
    out.vt = VT_DECIMAL;
  } else if (const ULONG size = element_size(vt); size != 0) {
    out.vt = vt;
    std::memcpy(&out.llVal, byRef.byref, size);
  } else {
    return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

}  // namespace ole

void VariantInit(VARIANT* v) noexcept {
  // Releases nothing: a value that `v` still owned would be lost.
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
}

HRESULT VariantClear(VARIANT* v) noexcept {
  if (!v) return E_INVALIDARG;
  const VARTYPE vt = v->vt;
  if (!(vt & VT_BYREF) && !variant_owns_nothing(vt)) {
    if (!ole::is_plain_variant_type(vt)) return DISP_E_BADVARTYPE;
    if (vt & VT_ARRAY) {
      // On failure the tag and pointer stay, so the variant still owns its array.
      if (const HRESULT result = SafeArrayDestroy(v->parray); failed(result)) return result;
    } else if (vt == VT_BSTR) {
      SysFreeString(v->bstrVal);
    } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
      if (v->punkVal) v->punkVal->Release();
    } else if (vt == VT_RECORD) {
      if (IRecordInfo* record = v->brecVal.pRecInfo) {
        // The record goes first, because its description is needed to destroy it.
        if (v->brecVal.pvRecord) record->RecordDestroy(v->brecVal.pvRecord);
        record->Release();
      }
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) noexcept {
  if (!target || !source) return E_INVALIDARG;
  // Without this, clearing the target would destroy the source.
  if (target == source) return S_OK;
  const VARTYPE vt = source->vt;
  if (variant_owns_nothing(vt)) {
    if (const HRESULT result = VariantClear(target); failed(result)) return result;
    std::memcpy(target, source, sizeof *target);
    return S_OK;
  }
  // Tested before the target is cleared, so a bad tag leaves it as it was; a failure while
  // duplicating the value leaves it VT_EMPTY.
  if (!(vt & VT_BYREF) && !ole::is_plain_variant_type(vt)) return DISP_E_BADVARTYPE;
  if (const HRESULT result = VariantClear(target); failed(result)) return result;
  VARIANT copy;
  // Starts with the source's own pointers, which the branches below replace or count. A failed
  // copy is therefore dropped, not cleared.
  std::memcpy(&copy, source, sizeof copy);
  HRESULT result = S_OK;
  if (vt & VT_BYREF) {
    // References are copied as they are.
  } else if (vt & VT_ARRAY) {
    const bool fits = !source->parray || ole::lays_out(source->parray, vt & ~VT_ARRAY);
    result = fits ? SafeArrayCopy(source->parray, &copy.parray) : E_INVALIDARG;
  } else if (vt == VT_BSTR) {
    // Copying by byte length keeps embedded zeros and odd lengths; a null string stays null.
    if (source->bstrVal) {
      copy.bstrVal =
          SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal), SysStringByteLen(source->bstrVal));
      if (!copy.bstrVal) result = E_OUTOFMEMORY;
    }
  } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
    if (copy.punkVal) copy.punkVal->AddRef();
  } else if (vt == VT_RECORD) {
    IRecordInfo* record = source->brecVal.pRecInfo;
    if (!record) {
      result = E_INVALIDARG;
    } else {
      result = record->RecordCreateCopy(source->brecVal.pvRecord, &copy.brecVal.pvRecord);
      // Counted only on success, as a failed copy is dropped without a Release.
      if (succeeded(result)) record->AddRef();
    }
  }
  if (failed(result)) return result;
  std::memcpy(target, &copy, sizeof copy);
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source) noexcept {
  if (!target || !source) return E_INVALIDARG;
  if (!(source->vt & VT_BYREF)) return VariantCopy(target, source);
  VARIANT referred;
  if (const HRESULT result = ole::dereference(*source, referred); failed(result)) return result;
  // The copy is made aside, since `target` may be the reference itself.
  VARIANT copy;
  VariantInit(&copy);
  if (const HRESULT result = VariantCopy(&copy, &referred); failed(result)) return result;
  if (const HRESULT result = VariantClear(target); failed(result)) {
    // By now `copy` owns its value, which would leak if left.
    VariantClear(&copy);
    return result;
  }
  // Ownership moves with the bytes. If `target` is itself a VT_BYREF | VT_I4 pointing at 7, it
  // ends as a VT_I4 holding 7.
  std::memcpy(target, &copy, sizeof copy);
  return S_OK;
}

}  // namespace vorn
