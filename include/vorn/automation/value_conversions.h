#pragma once

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>
#include <vorn/calendar/date.h>
#include <vorn/numeric/numeric.h>
#include <vorn/ole/types.h>
#include <vorn/values/value.h>

// Script values and VARIANTs, both ways. Every failure raises COMException with its HRESULT.

namespace vorn {

struct ICOMType;
struct VariantParamType;

/// The declared bounds and element type of a VT_SAFEARRAY or VT_CARRAY parameter.
struct VariantParamArray : Refcountable<VariantParamArray> {
  /// {element count, lower bound} of each dimension, in declared order.
  halvo::Vector<SAFEARRAYBOUND> bounds;
  /// Null when no element type is declared.
  SharedPtr<VariantParamType> element;
};

/// The VARTYPE that a parameter or property expects: a VARTYPE, perhaps with VT_BYREF, or one of the codes below.
struct VariantParamType : Refcountable<VariantParamType> {
  static constexpr int32_t kOleColor = 1000;
  static constexpr int32_t kFontDispatch = 1001;
  static constexpr int32_t kEnumeration = 1003;
  static constexpr int32_t kRecord = 1004;
  static constexpr int32_t kModule = 1005;
  static constexpr int32_t kInterface = 1006;
  static constexpr int32_t kUnion = 1007;
  static constexpr int32_t kCoclass = 1008;

  explicit VariantParamType(int32_t type = VT_VARIANT) : type(type) {}

  int32_t type;
  /// With VT_SAFEARRAY and VT_CARRAY; may be null.
  SharedPtr<VariantParamArray> array;
  /// The referenced type in the list of its kind of the owning type description, or -1.
  int64_t index = -1;
  /// The type description that holds that list. Borrowed: the description holds its descriptors, which are used only
  /// while it lives.
  ICOMType* owner = nullptr;
};

/// The value that stands for an omitted argument: it reads as Undefined, and a call passes it to automation as
/// VT_ERROR with DISP_E_PARAMNOTFOUND. Static; compare the pointer.
VORN_API extern IValue* const kMissingArgumentValue;

/// With this flag a SAFEARRAY becomes nested Arrays: the outermost runs over the last dimension.
inline constexpr int kVariantArraysAsValues = 2;

/// Any VARIANT to a script value: VT_EMPTY is Undefined, VT_NULL Null, numbers are Numbers (VT_CY divided by 10000,
/// VT_DECIMAL exactly), VT_DATE a Date, VT_BSTR a String of all its units, VT_BOOL a Boolean; a reference is read
/// through, and a null one is E_INVALIDARG unless it is VT_EMPTY, VT_NULL or VT_VOID, which read as Undefined.
/// VT_VARIANT by value, 15, VT_VOID and the codes above VT_UINT give DISP_E_TYPEMISMATCH. `typeCache` goes to the
/// objects made on the way.
VORN_API void variant_to_value(VARIANT& v, GenericValue& out, int flags = 0, bool typeCache = true);

/// A script value to a VARIANT that the caller owns and clears: Undefined VT_EMPTY, Null VT_NULL, Boolean VT_BOOL,
/// a Number VT_I4 when it is a 32-bit integer and VT_R8 otherwise, String VT_BSTR, Date VT_DATE.
VORN_API void value_to_variant_val(const GenericValue& v, VARIANT& out);

/// A script value to a VARIANT shaped for the declared `type`. `work` receives the value in its natural type and
/// must outlive `out`, which may refer to it. Without a type, `out` is a VT_VARIANT reference to `work`.
VORN_API void value_to_variant(const GenericValue& v, VariantParamType* type, VARIANT& work, VARIANT& out);

/// Writes `src` where the by-reference `target` points, converted to the type referred to.
VORN_API void variant_to_ref_copy(VARIANT& src, VARIANT& target);

/// The decimal's value; false, leaving `out` alone, for a scale of 127 or more.
VORN_API bool DECIMAL_to_numeric(DECIMAL d, Numeric& out);

/// A date as an OLE date. The empty date and times of day alone stand for that time on 0100-01-01, the first OLE day;
/// dates from 0001-01-02 up to it become 0100-01-01 00:00.
VORN_API void date_to_variant(const Date& d, double& out);

/// An OLE date as a date, clamped to the range of dates; a time on 0100-01-01 becomes that time alone. NaN raises
/// DISP_E_OVERFLOW.
VORN_API void variant_to_date(const double& d, Date& out);

/// Builds a SAFEARRAY from `value` into `target`, which is cleared first. Declared bounds of `type` give the
/// dimensions and its element type the type of the elements; otherwise an Array gives the dimensions and the element
/// type: nested Arrays make further dimensions, the outermost running over the last, and a row shorter than
/// the longest is filled with empty elements; a single value gives one element of the type that `target` holds. No
/// dimension or an empty one gives DISP_E_BADINDEX, no element type DISP_E_BADVARTYPE, nesting deeper than
/// kMaxStoredValueDepth DISP_E_BADINDEX.
VORN_API void value_to_safearray(IValue* value, VARIANT& target, VariantParamType* type = nullptr);

/// The element type stored with the array, or VT_EMPTY.
VORN_API VARTYPE safearray_get_vartype(SAFEARRAY* psa);

}  // namespace vorn
