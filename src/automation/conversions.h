#pragma once

#include <new>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/ole/owned.h>

namespace vorn {

/// Runs a conversion whose failures all raise COMException, memory that runs out as well: as E_OUTOFMEMORY. A caller's
/// array may ask for more than there is.
template <class Conversion>
void raising_com_errors(Conversion conversion) {
  try {
    conversion();
  } catch (const std::bad_alloc&) {
    throw COMException(E_OUTOFMEMORY);
  }
}

/// References may point to references; a longer chain is refused, so that one that loops can't exhaust the stack.
inline constexpr int kMaxReferenceDepth = 16;

/// The VARIANT at the end of a chain of VT_VARIANT references; a longer chain than that is DISP_E_BADVARTYPE.
const VARIANT& innermost_variant(const VARIANT& v);
inline VARIANT& innermost_variant(VARIANT& v) {
  return const_cast<VARIANT&>(innermost_variant(static_cast<const VARIANT&>(v)));
}

/// The table of scalar types of variant_to_value, for a VARIANT without VT_BYREF and VT_ARRAY.
void variant_scalar_to_value(const VARIANT& v, GenericValue& out, bool typeCache);

/// A copy that owns nothing of what the by-reference `byRef` refers to. VT_EMPTY, VT_NULL and VT_VOID give VT_EMPTY,
/// whether they point anywhere or not; any other null reference is E_INVALIDARG, a type that no reference holds
/// DISP_E_BADVARTYPE.
void variant_deref_copy(const VARIANT& byRef, VARIANT& out);

/// Makes `out` a reference to `target`: to the whole VARIANT as VT_VARIANT|VT_BYREF when `asVariant`, else to its
/// value.
void variant_make_ref(VARIANT& target, VARIANT& out, bool asVariant);

/// value_to_variant of a borrowed value.
void value_to_variant(IValue* value, VariantParamType* type, VARIANT& work, VARIANT& out);

/// value_to_variant_val of a borrowed value.
void value_to_variant_val(IValue* value, VARIANT& out);

/// `n` / 10000.
Numeric numeric_from_currency(Numeric n);

/// numeric_to_int32 of a number of more than one limb, or with a fraction.
bool wide_numeric_to_int32(const Numeric& n, int32_t& out);

/// Whether `n` is a whole number that 32 signed bits hold; if so, `out` receives it.
inline bool numeric_to_int32(const Numeric& n, int32_t& out) {
  // A number below 10^9 is one limb at most, read without the general conversion.
  if (const auto limbs = n.limbs(); limbs.size() <= 1 && n.fractionLimbCount() == 0) {
    out = limbs.empty() ? 0 : n.sign() * static_cast<int32_t>(limbs.front());
    return true;
  }
  return wide_numeric_to_int32(n, out);
}

/// The element of `psa` at `indices` into `out` as a VARIANT of the element type `vt`: a copy that `out` owns. A type
/// that a VARIANT can't take whole (a record, a reference) is DISP_E_TYPEMISMATCH, before anything is read.
void safearray_element(SAFEARRAY* psa, const LONG* indices, VARTYPE vt, OwnedVariant& out);

/// The SAFEARRAY in a VARIANT of type VT_ARRAY | `vt`, as a script value; null gives Undefined.
void safearray_to_value(SAFEARRAY* psa, VARTYPE vt, GenericValue& out, int flags, bool typeCache);

}  // namespace vorn
