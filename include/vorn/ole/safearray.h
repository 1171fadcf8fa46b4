#pragma once

#include <vorn/ole/types.h>

// SAFEARRAYs and their data come from the memory manager. Every size is computed in 64 bits and checked: a product
// that overflows gives null from the creating functions and E_OUTOFMEMORY from the others. A descriptor whose bounds
// name elements but that has no data, or more bytes than the data that these functions made for it (bounds or an
// element size raised afterwards), gives E_INVALIDARG wherever its elements are read, copied, moved or freed, and so
// does one whose features belie its elements: more than one element kind (FADF_BSTR, FADF_UNKNOWN, FADF_DISPATCH,
// FADF_VARIANT, FADF_RECORD), an element size other than that kind's, a stored type of another kind or size, or
// records of another size than their IRecordInfo gives. Such a descriptor is refused before anything is allocated,
// and it is not freed. Of the 16 bytes before a descriptor only those that its features name are read. Dimensions are
// numbered from 1; an index vector holds the index of dimension 1 first.
//
//     SAFEARRAYBOUND bounds[] = {{3, 0}, {2, 1}};     // dimension 1 of 3 from 0, dimension 2 of 2 from 1
//     SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
//     LONG at[] = {2, 1};
//     LONG value = 7;
//     SafeArrayPutElement(psa, at, &value);
//     SafeArrayDestroy(psa);

namespace vorn {

/// An array of `dims` dimensions of `vt` elements, zeroed, with FADF_HAVEVARTYPE and the element type stored; null for
/// a type that no array holds (VT_EMPTY, VT_NULL, VT_RECORD among them), no dimension, or a size that overflows.
VORN_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) noexcept;

/// As SafeArrayCreate; for VT_RECORD, `extra` is the IRecordInfo of the elements, which the array counts.
VORN_API SAFEARRAY* SafeArrayCreateEx(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds, void* extra) noexcept;

/// One dimension of `count` elements from `lower`.
VORN_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower, ULONG count) noexcept;

/// A descriptor without data or element type; the caller sets `cbElements` and the bounds, then SafeArrayAllocData.
VORN_API HRESULT SafeArrayAllocDescriptor(UINT dims, SAFEARRAY** out) noexcept;
VORN_API HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT dims, SAFEARRAY** out) noexcept;
VORN_API HRESULT SafeArrayAllocData(SAFEARRAY* psa) noexcept;

/// Frees the elements (strings, interfaces, VARIANTs, records) and the data; the descriptor stays.
VORN_API HRESULT SafeArrayDestroyData(SAFEARRAY* psa) noexcept;
/// Frees the elements, the data and the descriptor. A locked array gives DISP_E_ARRAYISLOCKED. Null is allowed.
VORN_API HRESULT SafeArrayDestroy(SAFEARRAY* psa) noexcept;
VORN_API HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa) noexcept;

/// How deep arrays may hold each other in their VARIANT elements and still be copied, since each level of a copy is
/// a call inside the last.
inline constexpr int kMaxArrayNesting = 512;

/// A deep copy; `*out` is null for a null `psa`. Arrays nested deeper than kMaxArrayNesting give E_INVALIDARG.
VORN_API HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) noexcept;
/// Copies the elements into `target`, which must have as many dimensions, elements in each and the same element size;
/// its old elements are freed and its lower bounds stay.
VORN_API HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target) noexcept;

/// Changes the last dimension (entry 0 of `rgsabound`); elements that fall away are freed, new ones are zero.
VORN_API HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* bound) noexcept;

VORN_API UINT SafeArrayGetDim(SAFEARRAY* psa) noexcept;
VORN_API UINT SafeArrayGetElemsize(SAFEARRAY* psa) noexcept;
/// A dimension outside 1 to the count gives DISP_E_BADINDEX.
VORN_API HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* out) noexcept;
VORN_API HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* out) noexcept;
/// The element type: VT_RECORD for FADF_RECORD, the stored one for FADF_HAVEVARTYPE, else E_INVALIDARG.
VORN_API HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* out) noexcept;
VORN_API HRESULT SafeArrayGetRecordInfo(SAFEARRAY* psa, IRecordInfo** out) noexcept;

/// A lock keeps the data from being freed or moved; destroying a locked array fails.
VORN_API HRESULT SafeArrayLock(SAFEARRAY* psa) noexcept;
VORN_API HRESULT SafeArrayUnlock(SAFEARRAY* psa) noexcept;
/// Locks and gives the data; SafeArrayUnaccessData unlocks.
VORN_API HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) noexcept;
VORN_API HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) noexcept;
/// The address of one element; an index outside its bounds gives DISP_E_BADINDEX, bounds whose size overflows
/// E_OUTOFMEMORY.
VORN_API HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** out) noexcept;

/// Copies an element out: a new BSTR, a counted interface, a VARIANT copy, a record copy, or the bytes. `out` points to
/// a place of the element's type (a whole VARIANT for VT_VARIANT, a DECIMAL for VT_DECIMAL).
VORN_API HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out) noexcept;
/// Copies an element in, freeing the old one. For VT_BSTR, VT_DISPATCH and VT_UNKNOWN `value` is the pointer itself;
/// for the others it points to the value.
VORN_API HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* value) noexcept;

}  // namespace vorn
