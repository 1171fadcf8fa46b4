#include <algorithm>
#include <cstring>

#include <halvo/vector.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/collections/array.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>
#include <vorn/values/primitives.h>

#include "automation/conversions.h"
#include "ole/element_size.h"

namespace vorn {
namespace {

using Indices = halvo::Vector<LONG>;
using Bounds = halvo::Vector<SAFEARRAYBOUND>;

constexpr VARTYPE kNumeric[] = {VT_I2,  VT_I4,  VT_R4, VT_R8,  VT_DECIMAL, VT_I1,  VT_UI1,
                                VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT,     VT_UINT};

/// merge(row, column) among the numeric types. It is not symmetric: the order of the elements decides.
constexpr VARENUM kNumericMerge[13][13] = {
    {VT_I2, VT_I4, VT_R4, VT_R8, VT_DECIMAL, VT_I2, VT_I2, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT},
    {VT_I4, VT_I4, VT_R4, VT_R8, VT_DECIMAL, VT_I4, VT_I4, VT_I4, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT},
    {VT_R4, VT_R4, VT_R4, VT_R8, VT_R8, VT_R4, VT_R4, VT_R4, VT_R4, VT_R8, VT_R8, VT_R4, VT_R4},
    {VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8, VT_R8},
    {VT_DECIMAL, VT_DECIMAL, VT_R8, VT_R8, VT_DECIMAL, VT_DECIMAL, VT_DECIMAL, VT_DECIMAL, VT_DECIMAL, VT_DECIMAL,
     VT_DECIMAL, VT_DECIMAL, VT_DECIMAL},
    {VT_I2, VT_I4, VT_R4, VT_R8, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT},
    {VT_I2, VT_I4, VT_R4, VT_R8, VT_DECIMAL, VT_UI1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT},
    {VT_UI2, VT_I4, VT_R4, VT_R8, VT_DECIMAL, VT_UI2, VT_UI2, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT},
    {VT_UI4, VT_UI4, VT_R4, VT_R8, VT_DECIMAL, VT_UI4, VT_UI4, VT_UI4, VT_UI4, VT_I8, VT_UI8, VT_UI4, VT_UINT},
    {VT_I8, VT_I8, VT_R8, VT_R8, VT_DECIMAL, VT_I8, VT_I8, VT_I8, VT_I8, VT_I8, VT_UI8, VT_I8, VT_I8},
    {VT_UI8, VT_UI8, VT_R8, VT_R8, VT_DECIMAL, VT_UI8, VT_UI8, VT_UI8, VT_UI8, VT_UI8, VT_UI8, VT_UI8, VT_UI8},
    {VT_INT, VT_INT, VT_R4, VT_R8, VT_DECIMAL, VT_INT, VT_INT, VT_INT, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT},
    {VT_UINT, VT_UINT, VT_R4, VT_R8, VT_DECIMAL, VT_UINT, VT_UINT, VT_UINT, VT_UI4, VT_I8, VT_UI8, VT_UINT, VT_UINT},
};

int numeric_index(VARTYPE vt) {
  const auto* found = std::find(std::begin(kNumeric), std::end(kNumeric), vt);
  return found == std::end(kNumeric) ? -1 : static_cast<int>(found - kNumeric);
}

bool is_one_of(VARTYPE vt, std::initializer_list<VARTYPE> types) { return std::ranges::find(types, vt) != types.end(); }

VARTYPE merge(VARTYPE a, VARTYPE b) {
  if (a == VT_EMPTY) return b;
  if (b == VT_EMPTY) return a;
  if (a == VT_VARIANT || b == VT_VARIANT) return VT_VARIANT;
  if (a == b) return a == VT_CARRAY ? VARTYPE{VT_SAFEARRAY} : a;
  if (is_one_of(a, {VT_SAFEARRAY, VT_CARRAY}) && is_one_of(b, {VT_SAFEARRAY, VT_CARRAY})) return VT_SAFEARRAY;
  if (a == VT_NULL &&
      is_one_of(b, {VT_BSTR, VT_DISPATCH, VT_UNKNOWN, VT_VOID, VT_SAFEARRAY, VT_CARRAY, VT_LPSTR, VT_LPWSTR})) {
    return b;
  }
  if (b == VT_NULL && is_one_of(a, {VT_BSTR, VT_UNKNOWN, VT_PTR, VT_SAFEARRAY, VT_CARRAY, VT_LPSTR, VT_LPWSTR})) {
    return a;
  }
  const int row = numeric_index(a);
  const int column = numeric_index(b);
  if (row < 0 || column < 0) return VT_VARIANT;
  return kNumericMerge[row][column];
}

/// The elements of a dimension from its bounds. The upper bound wraps at 32 bits, and so does this difference, which
/// gives the count back exactly: an empty dimension from -2^31 has the upper bound 2^31 - 1.
int64_t element_count(LONG low, LONG high) {
  return static_cast<uint32_t>(static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1);
}

VARTYPE value_vartype(IValue* value) {
  IType* type = value->getIType();
  switch (type ? type->getTypeCode() : TypeCode::Undefined) {
    case TypeCode::Null:
      return VT_NULL;
    case TypeCode::Boolean:
      return VT_BOOL;
    case TypeCode::Number: {
      int32_t whole = 0;
      return numeric_to_int32(*static_cast<const Numeric*>(value->getDataPtr()), whole) ? VT_I4 : VT_R8;
    }
    case TypeCode::String:
      return VT_BSTR;
    case TypeCode::Date:
      return VT_DATE;
    case TypeCode::Object:
      // An array goes as the array it holds, which only a VARIANT element takes.
      if (const auto array = query<ICOMSafeArray>(value)) return array->variantType();
      return VT_DISPATCH;
    default:
      return VT_EMPTY;
  }
}

/// Scans an Array: the bounds end with its own dimension, the first entry is dimension 1.
VARTYPE array_bounds_scan(IValueArray* a, Bounds& out, int depth) {
  if (depth > kMaxStoredValueDepth) throw COMException(DISP_E_BADINDEX);
  VARTYPE merged = VT_EMPTY;
  out.clear();
  const uint64_t count = a->count();
  for (uint64_t i = 0; i < count; ++i) {
    const Value element = a->get(i);
    VARTYPE type;
    if (const auto inner = query<IValueArray>(element._getIValue())) {
      Bounds bounds;
      type = array_bounds_scan(inner.get(), bounds, depth + 1);
      // Aligned at their last entries; each position takes the larger count.
      if (bounds.size() > out.size()) out.insert(out.begin(), bounds.begin(), bounds.end() - out.size());
      const size_t offset = out.size() - bounds.size();
      for (size_t k = 0; k < bounds.size(); ++k) {
        out[offset + k].cElements = std::max(out[offset + k].cElements, bounds[k].cElements);
      }
    } else {
      type = value_vartype(element._getIValue());
    }
    merged = merge(merged, type);
  }
  if (count > UINT32_MAX) throw COMException(DISP_E_BADINDEX);
  out.push_back({static_cast<ULONG>(count), 0});
  if (merged == VT_INT) merged = VT_I4;
  if (merged == VT_UINT) merged = VT_UI4;
  return merged;
}

/// The most Arrays that an array without elements becomes. Its dimensions outside an empty one still give an Array
/// for each of their indices, and a descriptor of a few bytes could ask for billions.
constexpr uint64_t kMaxEmptyArrays = 1 << 20;

/// Refuses, as more than memory allows, an array without elements whose outer dimensions make too many Arrays.
void check_empty_shape(SAFEARRAY* psa) {
  const UINT n = SafeArrayGetDim(psa);
  halvo::Vector<int64_t> counts;
  for (UINT d = n; d >= 1; --d) {
    LONG low, high;
    check_hresult(SafeArrayGetLBound(psa, d, &low));
    check_hresult(SafeArrayGetUBound(psa, d, &high));
    counts.push_back(element_count(low, high));
  }
  if (std::ranges::find(counts, 0) == counts.end()) return;
  uint64_t rows = 1;
  uint64_t arrays = 1;
  for (size_t i = 0; i + 1 < counts.size() && counts[i] != 0; ++i) {
    rows *= static_cast<uint64_t>(counts[i]);
    arrays += rows;
    if (arrays > kMaxEmptyArrays) throw COMException(E_OUTOFMEMORY);
  }
}

/// The element types that a VARIANT can take in whole: the scalar ones, VT_DECIMAL and VT_VARIANT.
bool is_readable_element(VARTYPE vt) { return (vt >= VT_I2 && vt <= VT_DECIMAL) || (vt >= VT_I1 && vt <= VT_UINT); }

/// The element kinds whose elements own something, or are not a plain VARTYPE.
constexpr USHORT kOwningElements = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT | FADF_RECORD;

/// Whether the elements of `psa`, of type `vt`, are their bytes and own nothing; such elements are read and written
/// in place, by a running pointer.
bool has_plain_elements(const SAFEARRAY* psa, VARTYPE vt) {
  return !(psa->fFeatures & kOwningElements) && variant_owns_nothing(vt) && is_readable_element(vt);
}

/// Whether the descriptor of `psa` lays out elements of `vt`: their size, and the kind that says what each owns. A
/// caller's descriptor may say otherwise, and its elements would then be read as what they are not. The types that no
/// VARIANT takes whole are refused when they are read.
bool lays_out(const SAFEARRAY* psa, VARTYPE vt) {
  if (!is_readable_element(vt)) return true;
  const USHORT kinds = psa->fFeatures & kOwningElements;
  bool kindFits = kinds == 0;
  if (vt == VT_BSTR) kindFits = kinds == FADF_BSTR;
  if (vt == VT_VARIANT) kindFits = kinds == FADF_VARIANT;
  // Both hold counted interface pointers.
  if (vt == VT_UNKNOWN || vt == VT_DISPATCH) kindFits = kinds == FADF_UNKNOWN || kinds == FADF_DISPATCH;
  return kindFits && psa->cbElements == ole::element_size(vt);
}

/// The bytes of an element inside a VARIANT of its type.
void* element_place(VARIANT& v, VARTYPE vt) { return vt == VT_DECIMAL ? static_cast<void*>(&v.decVal) : &v.llVal; }

/// Copies an element of `size` bytes; the sizes of the plain types are copied without a call.
void copy_plain_element(void* to, const void* from, ULONG size) {
  switch (size) {
    case 1:
      return static_cast<void>(std::memcpy(to, from, 1));
    case 2:
      return static_cast<void>(std::memcpy(to, from, 2));
    case 4:
      return static_cast<void>(std::memcpy(to, from, 4));
    case 8:
      return static_cast<void>(std::memcpy(to, from, 8));
    default:
      std::memcpy(to, from, size);
  }
}

/// The address of the first element of dimension 1 at `indices`, whose first entry becomes `low`.
unsigned char* row_start(SAFEARRAY* psa, Indices& indices, LONG low) {
  indices.front() = low;
  void* first = nullptr;
  check_hresult(SafeArrayPtrOfIndex(psa, indices.data(), &first));
  return static_cast<unsigned char*>(first);
}

/// `value` converted to the element type `vt`, into the empty `v`, which the caller clears.
void element_variant(IValue* value, VARTYPE vt, VARIANT& v) {
  value_to_variant_val(value, v);
  if (vt != VT_VARIANT && v.vt != vt) check_hresult(VariantChangeType(&v, &v, 0, vt));
}

/// Puts one value at `indices`, converted to the element type.
void safearray_put_value(IValue* value, VARTYPE vt, const Indices& indices, SAFEARRAY* psa) {
  OwnedVariant converted;
  VARIANT& v = converted.get();
  element_variant(value, vt, v);
  void* element;
  switch (vt) {
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
      element = v.byref;
      break;
    case VT_VARIANT:
      element = &v;
      break;
    case VT_DECIMAL:
      element = &v.decVal;
      break;
    default:
      element = &v.llVal;
      break;
  }
  check_hresult(SafeArrayPutElement(psa, indices.data(), element));
}

/// Fills dimension `d` and the ones inside it; `outer` holds the indices of the dimensions outside, outermost first.
void safearray_fill(IValue* value, Indices& outer, UINT d, SAFEARRAY* psa) {
  if (outer.size() > static_cast<size_t>(kMaxStoredValueDepth)) throw COMException(DISP_E_BADINDEX);
  LONG low, high;
  check_hresult(SafeArrayGetLBound(psa, d, &low));
  check_hresult(SafeArrayGetUBound(psa, d, &high));
  const int64_t m = element_count(low, high);
  const auto array = value ? query<IValueArray>(value) : InterfacePtr<IValueArray>();
  const int64_t given = array ? static_cast<int64_t>(std::min<uint64_t>(array->count(), m)) : (value ? 1 : 0);
  if (d > 1) {
    outer.push_back(0);
    for (int64_t i = 0; i < given; ++i) {
      outer.back() = static_cast<LONG>(low + i);
      safearray_fill(array ? array->get(i)._getIValue() : value, outer, d - 1, psa);
    }
    // Missing rows are left as the new array has them: empty.
    outer.pop_back();
    return;
  }
  const VARTYPE vt = safearray_get_vartype(psa);
  Indices indices(outer.rbegin(), outer.rend());
  indices.insert(indices.begin(), 0);
  if (given > 0 && has_plain_elements(psa, vt)) {
    unsigned char* at = row_start(psa, indices, low);
    for (int64_t i = 0; i < given; ++i, at += psa->cbElements) {
      OwnedVariant v;
      element_variant(array ? array->get(i)._getIValue() : value, vt, v.get());
      copy_plain_element(at, element_place(v.get(), vt), psa->cbElements);
    }
    return;
  }
  for (int64_t i = 0; i < given; ++i) {
    indices[0] = static_cast<LONG>(low + i);
    safearray_put_value(array ? array->get(i)._getIValue() : value, vt, indices, psa);
  }
}

void safearray_to_arrays(SAFEARRAY* psa, Indices& indices, VARTYPE vt, GenericValue& out, bool typeCache) {
  const UINT n = SafeArrayGetDim(psa);
  if (indices.size() == n) {
    OwnedVariant element;
    safearray_element(psa, indices.data(), vt, element);
    variant_to_value(element.get(), out, kVariantArraysAsValues, typeCache);
    return;
  }
  if (indices.size() > static_cast<size_t>(kMaxStoredValueDepth)) throw COMException(DISP_E_BADINDEX);
  const UINT d = n - static_cast<UINT>(indices.size());
  LONG low, high;
  check_hresult(SafeArrayGetLBound(psa, d, &low));
  check_hresult(SafeArrayGetUBound(psa, d, &high));
  const InterfacePtr<IValueArray> array = create_value_array();
  if (!array) throw COMException(E_FAIL);
  indices.insert(indices.begin(), 0);
  const int64_t count = element_count(low, high);
  if (d == 1 && count > 0 && has_plain_elements(psa, vt)) {
    // The row is found first: a descriptor whose bounds ask for more than its data is refused before the Array grows.
    const unsigned char* at = row_start(psa, indices, low);
    array->resize(static_cast<uint64_t>(count));
    Value element;
    for (int64_t i = 0; i < count; ++i, at += psa->cbElements) {
      VARIANT v;
      std::memset(&v, 0, sizeof v);
      copy_plain_element(element_place(v, vt), at, psa->cbElements);
      v.vt = vt;
      variant_scalar_to_value(v, element, typeCache);
      array->set(static_cast<uint64_t>(i), element);
    }
    indices.erase(indices.begin());
    return out.assign(array);
  }
  for (int64_t i = 0; i < count; ++i) {
    indices.front() = static_cast<LONG>(low + i);
    Value element;
    safearray_to_arrays(psa, indices, vt, element, typeCache);
    array->insert(static_cast<uint64_t>(i), element);
  }
  indices.erase(indices.begin());
  out.assign(array);
}

}  // namespace

void safearray_element(SAFEARRAY* psa, const LONG* indices, VARTYPE vt, OwnedVariant& out) {
  // Judged before reading: a record or a reference would not fit the VARIANT.
  if (!is_readable_element(vt)) throw COMException(DISP_E_TYPEMISMATCH);
  VARIANT& v = *out.out();
  std::memset(&v, 0, sizeof v);
  if (vt != VT_VARIANT) v.vt = vt;
  void* place = &v.llVal;
  if (vt == VT_VARIANT) place = &v;
  if (vt == VT_DECIMAL) place = &v.decVal;
  check_hresult(SafeArrayGetElement(psa, indices, place));
  if (vt == VT_DECIMAL) v.vt = VT_DECIMAL;
}

VARTYPE safearray_get_vartype(SAFEARRAY* psa) {
  VARTYPE vt = VT_EMPTY;
  if (psa && (psa->fFeatures & FADF_HAVEVARTYPE)) SafeArrayGetVartype(psa, &vt);
  return vt;
}

void safearray_to_value(SAFEARRAY* psa, VARTYPE vt, GenericValue& out, int flags, bool typeCache) {
  if (!psa) return out.clear();
  const VARTYPE stored = safearray_get_vartype(psa);
  const VARTYPE element = stored != VT_EMPTY ? stored : vt;
  if (element == VT_EMPTY || !lays_out(psa, element)) throw COMException(DISP_E_BADVARTYPE);
  if (!(flags & kVariantArraysAsValues)) {
    // The value gets a copy: the VARIANT keeps its own array.
    return out.assign(make_com_safe_array(SafeArrayHolder::copy(psa, element), typeCache));
  }
  check_empty_shape(psa);
  Indices indices;
  safearray_to_arrays(psa, indices, element, out, typeCache);
}

namespace {

/// The declared element type, with VT_INT as VT_I4 and VT_UINT as VT_UI4; VT_VARIANT when none is declared.
VARTYPE declared_element(const VariantParamArray& array) {
  if (!array.element) return VT_VARIANT;
  const auto vt = static_cast<VARTYPE>(array.element->type);
  const VARTYPE base = vt & ~VT_BYREF;
  if (base == VT_INT) return VT_I4 | (vt & VT_BYREF);
  if (base == VT_UINT) return VT_UI4 | (vt & VT_BYREF);
  return vt;
}

}  // namespace

void value_to_safearray(IValue* value, VARIANT& target, VariantParamType* type) {
  raising_com_errors([&] {
    Bounds bounds;
    VARTYPE vt;
    const VariantParamArray* declared = type ? type->array.get() : nullptr;
    if (declared && !declared->bounds.empty()) {
      bounds.assign(declared->bounds.begin(), declared->bounds.end());
      vt = declared_element(*declared);
    } else {
      if (const auto array = query<IValueArray>(value)) {
        vt = array_bounds_scan(array.get(), bounds, 0);
      } else {
        bounds.push_back({1, 0});
        vt = target.vt;
      }
      if (declared && declared->element) vt = declared_element(*declared);
    }
    if (bounds.empty() || std::ranges::any_of(bounds, [](const SAFEARRAYBOUND& b) { return b.cElements == 0; })) {
      throw COMException(DISP_E_BADINDEX);
    }
    if (vt == VT_EMPTY) throw COMException(DISP_E_BADVARTYPE);
    OwnedSafeArray psa(SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.data()));
    if (!psa.get()) throw COMException(DISP_E_BADVARTYPE);
    Indices outer;
    safearray_fill(value, outer, static_cast<UINT>(bounds.size()), psa.get());
    check_hresult(free_in_place(target));
    target.vt = VT_ARRAY | vt;
    target.parray = psa.release();
  });
}

}  // namespace vorn
