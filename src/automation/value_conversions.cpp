#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/base/com/implements.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/dispatch.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>
#include <vorn/script/value_bases.h>
#include <vorn/values/primitives.h>

#include "automation/com_type_records.h"
#include "automation/conversions.h"

namespace vorn {
namespace {

constexpr int64_t kOleDay = kOleTicksPerDay;
constexpr int64_t kFirstOleDayTicks = 36159 * kOleDay;  // 0100-01-01
constexpr int64_t kOleEpochTicks = 693593 * kOleDay;    // 1899-12-30
constexpr int64_t kCurrencyUnits = 10000;
constexpr size_t kDecimalTextCapacity = 128;
constexpr int kMaxDecimalTextScale = 127;

static_assert(kTicksPerDay == kOleDay);

class MissingArgument final : public ImplementsOwned<MissingArgument, ObjectValueVorn> {
 public:
  IType* getIType() override { return create_undefined_value()->getIType(); }
};

constinit MissingArgument missingArgument;

void convert(const VARIANT& v, GenericValue& out, int flags, bool typeCache, int depth) {
  if (v.vt & VT_BYREF) {
    if (depth >= kMaxReferenceDepth) throw COMException(DISP_E_BADVARTYPE);
    VARIANT referred;
    VariantInit(&referred);
    variant_deref_copy(v, referred);
    return convert(referred, out, flags, typeCache, depth + 1);
  }
  if (v.vt & VT_ARRAY) return safearray_to_value(v.parray, v.vt & ~VT_ARRAY, out, flags, typeCache);
  variant_scalar_to_value(v, out, typeCache);
}

void put(GenericValue& out, IValue* value) { out.assign(value); }

/// A Number holds no infinity and no NaN.
double finite(double value) {
  if (!std::isfinite(value)) throw COMException(DISP_E_OVERFLOW);
  return value;
}

/// The bytes of a value that a reference points to, for the types that are copied as they are; 0 for the others.
size_t scalar_width(VARTYPE vt) {
  switch (vt) {
    case VT_I1:
    case VT_UI1:
      return 1;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
      return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_I8:
    case VT_UI8:
      return 8;
    default:
      return 0;
  }
}

/// Replaces the variant a reference names with a copy of `src`.
void copy_variant_to_ref(VARIANT& src, VARIANT& into) {
  OwnedVariant copy;
  check_hresult(VariantCopy(copy.out(), &src));
  check_hresult(free_in_place(into));
  into = copy.release();
}

/// Puts the array `src` holds into the array a reference names: into its own data when both have the same shape and
/// element type, or else in place of it.
void copy_array_to_ref(const VARIANT& src, SAFEARRAY*& into) {
  if ((src.vt & VT_BYREF) && !src.pparray) throw COMException(E_INVALIDARG);
  SAFEARRAY* from = (src.vt & VT_BYREF) ? *src.pparray : src.parray;
  VARTYPE fromType = VT_EMPTY, intoType = VT_EMPTY;
  SafeArrayGetVartype(from, &fromType);
  SafeArrayGetVartype(into, &intoType);
  constexpr USHORT kShape = FADF_RECORD | FADF_HAVEIID | FADF_HAVEVARTYPE;
  // Elements of another type may not land in the target's data, or strings would be freed as numbers.
  if (into && from && from->cDims == into->cDims && (from->fFeatures & kShape) == (into->fFeatures & kShape) &&
      from->cbElements == into->cbElements && fromType == intoType) {
    if (std::memcmp(from->rgsabound, into->rgsabound, from->cDims * sizeof(SAFEARRAYBOUND)) != 0) {
      check_hresult(SafeArrayDestroyData(into));
      std::memcpy(into->rgsabound, from->rgsabound, from->cDims * sizeof(SAFEARRAYBOUND));
      check_hresult(SafeArrayAllocData(into));
    }
    check_hresult(SafeArrayCopyData(from, into));
    return;
  }
  OwnedSafeArray copy;
  check_hresult(SafeArrayCopy(from, copy.out()));
  check_hresult(free_in_place(into));
  into = copy.release();
}

Date date_of(double d) {
  Date date;
  variant_to_date(d, date);
  return date;
}

Numeric decimal_number(const DECIMAL& d) {
  Numeric number;
  if (!DECIMAL_to_numeric(d, number)) throw COMException(DISP_E_OVERFLOW);
  return number;
}

/// A whole number that fits goes as VT_I4, any other as VT_R8.
void number_to_variant(const Numeric& number, VARIANT& out) {
  if (int32_t whole = 0; numeric_to_int32(number, whole)) {
    out.vt = VT_I4;
    out.lVal = whole;
  } else {
    out.vt = VT_R8;
    out.dblVal = static_cast<double>(number);
  }
}

void string_to_variant(const WString& text, VARIANT& out) {
  BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!s && !text.empty()) throw COMException(E_OUTOFMEMORY);
  out.vt = VT_BSTR;
  out.bstrVal = s;
}

}  // namespace

const VARIANT& innermost_variant(const VARIANT& v) {
  const VARIANT* at = &v;
  for (int depth = 0; at->vt == (VT_VARIANT | VT_BYREF) && at->pvarVal; ++depth) {
    if (depth >= kMaxReferenceDepth) throw COMException(DISP_E_BADVARTYPE);
    at = at->pvarVal;
  }
  return *at;
}

constinit IValue* const kMissingArgumentValue = &missingArgument;

void variant_to_value(VARIANT& v, GenericValue& out, int flags, bool typeCache) {
  raising_com_errors([&] { convert(v, out, flags, typeCache, 0); });
}

void variant_scalar_to_value(const VARIANT& v, GenericValue& out, bool typeCache) {
  switch (v.vt) {
    case VT_EMPTY:
      return out.clear();
    case VT_NULL:
      return put(out, create_null_value());
    case VT_I2:
      return put(out, create_numeric_value(v.iVal));
    case VT_I4:
    case VT_ERROR:
    case VT_INT:
      return put(out, create_numeric_value(v.lVal));
    case VT_R4:
      return put(out, create_numeric_value(finite(v.fltVal)));
    case VT_R8:
      return put(out, create_numeric_value(finite(v.dblVal)));
    case VT_CY:
      return put(out, create_numeric_value(numeric_from_currency(Numeric(v.cyVal.int64))));
    case VT_DATE:
      return put(out, create_date_value(date_of(v.date)));
    case VT_BSTR:
      return put(out, create_string_value(WString(bstr_view(v.bstrVal))));
    case VT_DISPATCH:
      if (!v.pdispVal) return out.clear();
      return put(out, dispatch_to_value(v.pdispVal, typeCache).get());
    case VT_UNKNOWN:
      if (!v.punkVal) return out.clear();
      return put(out, unknown_to_value(v.punkVal, typeCache).get());
    case VT_BOOL:
      return put(out, create_boolean_value(v.boolVal != 0));
    case VT_DECIMAL:
      return put(out, create_numeric_value(decimal_number(v.decVal)));
    case VT_I1:
      return put(out, create_numeric_value(static_cast<int8_t>(v.cVal)));
    case VT_UI1:
      return put(out, create_numeric_value(v.bVal));
    case VT_UI2:
      return put(out, create_numeric_value(v.uiVal));
    case VT_UI4:
    case VT_UINT:
      return put(out, create_numeric_value(v.ulVal));
    case VT_I8:
      return put(out, create_numeric_value(v.llVal));
    case VT_UI8:
      return put(out, create_numeric_value(v.ullVal));
    default:
      throw COMException(DISP_E_TYPEMISMATCH);
  }
}

bool DECIMAL_to_numeric(DECIMAL d, Numeric& out) {
  if (d.scale >= kMaxDecimalTextScale) return false;
  // Digits are written from the right; the point comes before the digit that follows `scale` characters.
  char16_t buffer[kDecimalTextCapacity + 2];
  size_t at = kDecimalTextCapacity + 1;
  buffer[at] = 0;
  size_t written = 0;
  bool point = false;
  const auto write = [&](char16_t c) {
    buffer[--at] = c;
    ++written;
  };
  const auto digit = [&](char16_t c) {
    if (!point && written == d.scale) {
      write(u'.');
      point = true;
    }
    write(c);
  };
  uint32_t words[] = {d.Hi32, d.Mid32, d.Lo32};
  bool zero;
  do {
    uint64_t remainder = 0;
    for (uint32_t& word : words) {
      const uint64_t part = (remainder << 32) | word;
      word = static_cast<uint32_t>(part / 10);
      remainder = part % 10;
    }
    digit(static_cast<char16_t>(u'0' + remainder));
    zero = (words[0] | words[1] | words[2]) == 0;
  } while (!zero);
  if (!point) {
    while (written < d.scale) write(u'0');
    write(u'.');
    write(u'0');
  }
  if (d.sign == DECIMAL_NEG) write(u'-');
  out.fromString(buffer + at);
  return true;
}

Numeric numeric_from_currency(Numeric n) { return n /= Numeric(kCurrencyUnits); }

bool wide_numeric_to_int32(const Numeric& n, int32_t& out) {
  int64_t whole = 0;
  if (!n.toInteger(whole) || !std::in_range<int32_t>(whole)) return false;
  out = static_cast<int32_t>(whole);
  return true;
}

void date_to_variant(const Date& d, double& out) {
  const auto t = static_cast<int64_t>(d.getTicks());
  const int64_t moment = t < kOleDay ? t + kFirstOleDayTicks : std::max(t, kFirstOleDayTicks);
  const int64_t r = moment - kOleEpochTicks;
  if (r >= 0) {
    out = static_cast<double>(r) / kOleDay;
    return;
  }
  const int64_t days = r / kOleDay;
  const int64_t rest = r - days * kOleDay;
  out = rest == 0 ? static_cast<double>(days * kOleDay) / kOleDay
                  : static_cast<double>(days * kOleDay - rest - 2 * kOleDay) / kOleDay;
}

void variant_to_date(const double& d, Date& out) {
  if (std::isnan(d)) throw COMException(DISP_E_OVERFLOW);
  constexpr auto kMax = static_cast<double>(Date::kMaxTicks);
  double days = d;
  int64_t time = 0;
  if (!ole_date_split(d, days, time)) time = 0;  // an infinity has no time of day
  // Clamped while still a double, so that no value out of range reaches an integer.
  const double dayTicks = std::clamp(days * kOleDay + kOleEpochTicks, 0.0, kMax);
  auto ticks = static_cast<uint64_t>(dayTicks) + static_cast<uint64_t>(time);
  ticks = std::min<uint64_t>(ticks, Date::kMaxTicks);
  const auto first = static_cast<uint64_t>(kFirstOleDayTicks);
  if (ticks >= first && ticks < first + kOleDay) ticks -= first;
  out = Date(ticks);
}

void variant_deref_copy(const VARIANT& byRef, VARIANT& out) {
  check_hresult(free_in_place(out));
  const VARTYPE vt = byRef.vt & ~VT_BYREF;
  if (vt == VT_EMPTY || vt == VT_NULL || vt == VT_VOID) return;
  const size_t width = scalar_width(vt);
  if (!(vt & VT_ARRAY) && !width && vt != VT_VARIANT && vt != VT_DECIMAL) throw COMException(DISP_E_BADVARTYPE);
  // A caller's reference may point nowhere: refused as VariantCopyInd refuses it.
  if (!byRef.byref) throw COMException(E_INVALIDARG);
  out.vt = vt;
  if (vt & VT_ARRAY) {
    out.parray = *byRef.pparray;
  } else if (width) {
    std::memcpy(&out.llVal, byRef.byref, width);
  } else if (vt == VT_VARIANT) {
    std::memcpy(&out, byRef.pvarVal, sizeof out);
  } else {
    out.decVal = *byRef.pdecVal;
    out.vt = VT_DECIMAL;
  }
}

void variant_make_ref(VARIANT& target, VARIANT& out, bool asVariant) {
  check_hresult(free_in_place(out));
  if (asVariant) {
    out.vt = VT_VARIANT | VT_BYREF;
    out.pvarVal = &target;
    return;
  }
  const VARTYPE vt = target.vt;
  if (vt == VT_EMPTY) return;
  if (vt == VT_NULL || vt == VT_VOID) {
    out.vt = vt | VT_BYREF;
    out.byref = nullptr;
  } else if (vt & VT_ARRAY) {
    out.vt = vt | VT_BYREF;
    out.pparray = &target.parray;
  } else if (vt == VT_DECIMAL) {
    out.vt = vt | VT_BYREF;
    out.pdecVal = &target.decVal;
  } else if ((vt >= VT_I2 && vt <= VT_BOOL) || vt == VT_UNKNOWN || (vt >= VT_I1 && vt <= VT_UINT)) {
    out.vt = vt | VT_BYREF;
    out.byref = &target.llVal;
  } else {
    throw COMException(DISP_E_BADVARTYPE);
  }
}

void variant_to_ref_copy(VARIANT& src, VARIANT& target) {
  raising_com_errors([&] {
    VARIANT* at = &target;
    for (int depth = 0; at->vt == (VT_VARIANT | VT_BYREF) && at->pvarVal && at->pvarVal->vt == (VT_VARIANT | VT_BYREF);
         ++depth) {
      if (depth >= kMaxReferenceDepth) throw COMException(DISP_E_BADVARTYPE);
      at = at->pvarVal;
    }
    if (at->vt == (VT_VARIANT | VT_BYREF)) {
      if (at->pvarVal) copy_variant_to_ref(src, *at->pvarVal);
      return;
    }
    const VARTYPE vt = at->vt & ~VT_BYREF;
    if ((vt & VT_ARRAY) && (src.vt & VT_ARRAY)) {
      if (at->pparray) copy_array_to_ref(src, *at->pparray);
      return;
    }
    OwnedVariant held;
    check_hresult(VariantChangeType(held.out(), &src, 0, vt));
    VARIANT& converted = held.get();
    void* place = at->byref;
    if (!place) return;
    switch (vt) {
      case VT_BSTR: {
        const OwnedBstr old(std::exchange(*static_cast<BSTR*>(place), std::exchange(converted.bstrVal, nullptr)));
        break;
      }
      case VT_DISPATCH:
      case VT_UNKNOWN:
        if (auto* old = *static_cast<IUnknown**>(place)) old->Release();
        *static_cast<IUnknown**>(place) = std::exchange(converted.punkVal, nullptr);
        break;
      case VT_DECIMAL:
        std::memcpy(place, &converted.decVal, sizeof(DECIMAL));
        break;
      case VT_EMPTY:
      case VT_NULL:
      case VT_VOID:
        break;
      default:
        if (const size_t width = scalar_width(vt)) {
          std::memcpy(place, &converted.llVal, width);
          break;
        }
        throw COMException(DISP_E_BADVARTYPE);
    }
  });
}

namespace {

/// The declared type with VT_INT as VT_I4 and VT_UINT as VT_UI4, VT_BYREF kept.
int32_t declared(const VariantParamType& type) {
  const int32_t base = type.type & ~VT_BYREF;
  if (base == VT_INT) return VT_I4 | (type.type & VT_BYREF);
  if (base == VT_UINT) return VT_UI4 | (type.type & VT_BYREF);
  return type.type;
}

/// The type of the first constant of the enumeration that `type` refers to; VT_I4 when that isn't a plain VARTYPE.
VARTYPE enumeration_vartype(const VariantParamType& type) {
  const auto records = query<ICOMTypeRecords>(type.owner);
  const COMEnumDesc* described = records ? records->enumRecord(type.index) : nullptr;
  if (!described || described->items.empty() || !described->items.front().type) return VT_I4;
  const int32_t first = declared(*described->items.front().type);
  if (first == VT_EMPTY || first >= VariantParamType::kOleColor) return VT_I4;
  return static_cast<VARTYPE>(first);
}

// The codes from 1000 on have no VT_BYREF bit.
bool is_byref(int32_t type) { return (type & VT_BYREF) != 0; }

int32_t without_byref(int32_t type) { return type & ~VT_BYREF; }

/// Whether `work` already has the declared type, by value, and owns nothing, so that its bytes are what is passed.
bool passes_as_it_is(const VARIANT& work, const VariantParamType* type) {
  // VT_INT and VT_UINT are passed as VT_I4 and VT_UI4, and no parameter is declared VT_NULL.
  return type && type->type == work.vt && work.vt != VT_NULL && work.vt != VT_INT && work.vt != VT_UINT &&
         variant_owns_nothing(work.vt);
}

/// shape() of a value that must be converted, or passed as a reference.
void convert_and_shape(VARIANT& work, VariantParamType* type, VARIANT& out) {
  if (!type) return variant_make_ref(work, out, true);
  const int32_t t = declared(*type);
  const int32_t base = without_byref(t);
  const auto change = [&](VARTYPE vt) {
    if (work.vt != vt) check_hresult(VariantChangeType(&work, &work, 0, vt));
  };
  switch (base) {
    case VT_EMPTY:
    case VT_VARIANT:
      break;
    case VT_SAFEARRAY:
    case VT_CARRAY: {
      Value value;
      variant_to_value(work, value, 0, true);
      value_to_safearray(value._getIValue(), work, type);
      break;
    }
    case VariantParamType::kOleColor:
      change(VT_UI4);
      break;
    case VariantParamType::kFontDispatch:
    case VariantParamType::kInterface:
    case VariantParamType::kCoclass:
      change(VT_DISPATCH);
      break;
    case VariantParamType::kEnumeration:
      change(enumeration_vartype(*type));
      break;
    default:
      if ((base >= VT_I2 && base <= VT_BOOL) || base == VT_UNKNOWN || base == VT_DECIMAL ||
          (base >= VT_I1 && base <= VT_UINT) || base == VT_HRESULT) {
        change(static_cast<VARTYPE>(base));
        break;
      }
      throw COMException(DISP_E_BADVARTYPE);
  }
  if (is_byref(t)) return variant_make_ref(work, out, base == VT_VARIANT);
  check_hresult(VariantCopy(&out, &work));
}

/// Puts `work` into `out` as the declared type wants it: converted, and by value or as a reference.
inline void shape(VARIANT& work, VariantParamType* type, VARIANT& out) {
  if (out.vt == VT_EMPTY && passes_as_it_is(work, type)) {
    std::memcpy(&out, &work, sizeof out);
    return;
  }
  convert_and_shape(work, type, out);
}

/// The automation object behind a COMObject: its IDispatch, else its IUnknown, else a null VT_DISPATCH. False for
/// any other value.
bool com_object_to_variant(IValue* value, VARIANT& out) {
  const auto access = query<ICOMObjectAccess>(value);
  if (!access) return false;
  if (IDispatch* dispatch = access->getDispatch()) {
    dispatch->AddRef();
    out.vt = VT_DISPATCH;
    out.pdispVal = dispatch;
  } else if (IUnknown* unknown = access->getUnknown()) {
    unknown->AddRef();
    out.vt = VT_UNKNOWN;
    out.punkVal = unknown;
  } else {
    out.vt = VT_DISPATCH;
    out.pdispVal = nullptr;
  }
  return true;
}

/// The VARIANT of a value of a primitive type, into the empty `out`; false for any other type.
inline bool primitive_to_variant(IValue* value, TypeCode code, VARIANT& out) {
  // The type code tells what the payload is, so it is read without asking for the type again.
  switch (code) {
    case TypeCode::Undefined:
      return true;
    case TypeCode::Null:
      out.vt = VT_NULL;
      return true;
    case TypeCode::Boolean: {
      bool flag = false;
      value->getBoolean(flag);
      out.vt = VT_BOOL;
      out.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    }
    case TypeCode::Number:
      number_to_variant(*static_cast<const Numeric*>(value->getDataPtr()), out);
      return true;
    case TypeCode::String:
      string_to_variant(*static_cast<const WString*>(value->getDataPtr()), out);
      return true;
    case TypeCode::Date:
      out.vt = VT_DATE;
      date_to_variant(*static_cast<const Date*>(value->getDataPtr()), out.date);
      return true;
    default:
      return false;
  }
}

/// The VARIANT of an object or a type, into the empty `out`: a COMObject's own object, a COMSafeArray's array, a value
/// that is a dispatch object itself, or else the value served.
void object_to_variant(IValue* value, TypeCode code, VARIANT& out) {
  if (code != TypeCode::Object && code != TypeCode::Type) throw COMException(DISP_E_BADVARTYPE);
  if (code == TypeCode::Object) {
    if (com_object_to_variant(value, out)) return;
    if (const auto array = query<ICOMSafeArray>(value)) return array->toVariant(out);
  }
  InterfacePtr<IDispatch> dispatch = code == TypeCode::Object ? query<IDispatch>(value) : nullptr;
  if (!dispatch) dispatch = value_to_dispatch(value);
  out.vt = VT_DISPATCH;
  out.pdispVal = dispatch.detach();
}

}  // namespace

void value_to_variant(const GenericValue& v, VariantParamType* type, VARIANT& work, VARIANT& out) {
  value_to_variant(v.getIValue().get(), type, work, out);
}

void value_to_variant(IValue* value, VariantParamType* type, VARIANT& work, VARIANT& out) {
  raising_com_errors([&] {
    // Callers mostly pass empty VARIANTs, which need no clearing.
    if (work.vt != VT_EMPTY) check_hresult(free_in_place(work));
    if (out.vt != VT_EMPTY) check_hresult(free_in_place(out));
    IType* valueType = value->getIType();
    const TypeCode code = valueType ? valueType->getTypeCode() : TypeCode::Undefined;
    if (primitive_to_variant(value, code, work)) return shape(work, type, out);
    if (code == TypeCode::Object) {
      if (com_object_to_variant(value, work)) return shape(work, type, out);
      if (const auto array = query<ICOMSafeArray>(value)) {
        array->toVariant(work);
        if (!type || is_byref(type->type))
          return variant_make_ref(work, out, !type || without_byref(type->type) == VT_VARIANT);
        std::memcpy(&out, &work, sizeof out);
        VariantInit(&work);
        return;
      }
      const int32_t base = type ? without_byref(declared(*type)) : VT_EMPTY;
      if (base == VT_SAFEARRAY || base == VT_CARRAY) {
        value_to_safearray(value, work, type);
        if (is_byref(type->type)) return variant_make_ref(work, out, false);
        return check_hresult(VariantCopy(&out, &work));
      }
      if (auto dispatch = query<IDispatch>(value)) {
        work.vt = VT_DISPATCH;
        work.pdispVal = dispatch.detach();
        return shape(work, type, out);
      }
    }
    object_to_variant(value, code, work);
    shape(work, type, out);
  });
}

void value_to_variant_val(const GenericValue& v, VARIANT& out) { value_to_variant_val(v.getIValue().get(), out); }

void value_to_variant_val(IValue* value, VARIANT& out) {
  raising_com_errors([&] {
    if (out.vt != VT_EMPTY) check_hresult(free_in_place(out));
    IType* type = value->getIType();
    const TypeCode code = type ? type->getTypeCode() : TypeCode::Undefined;
    if (!primitive_to_variant(value, code, out)) object_to_variant(value, code, out);
  });
}

}  // namespace vorn
