#pragma once

#include <vorn/ole/types.h>

// VARIANTs own what they hold: a BSTR, a counted interface, a SAFEARRAY or a record. By-reference VARIANTs own nothing.
//
// VariantChangeType converts in the invariant form, whatever the locale:
// - integer targets round half to even; a value beyond the target's range gives DISP_E_OVERFLOW;
// - VT_EMPTY gives 0, the empty string, false or the zero date; VT_NULL converts only to VT_NULL and VT_VARIANT, every
//   other source type to VT_NULL only from VT_EMPTY; anything else converts to VT_EMPTY only from VT_EMPTY;
// - text reads as a number in the form [sign] digits [. digits] [e [sign] digits], with white space around it; text
//   that is no number gives DISP_E_TYPEMISMATCH. Numbers are written shortest, with '.' as the point;
// - VT_BOOL is -1 or 0 (all ones for unsigned targets); it reads "True" and "False" in any case, or a number, and is
//   written "True" or "False";
// - dates are numbers of days (see DATE) from 0100-01-01 to 9999-12-31, else DISP_E_OVERFLOW; as text they are
//   "yyyy-mm-dd hh:mm:ss", read with an optional time ("hh:mm" or "hh:mm:ss", after a space or a 'T'). The time of day
//   is cut to whole seconds as `ole_date_split` does;
// - VT_ERROR and VT_HRESULT hold a 32-bit code and convert from and to the integer types; VT_HRESULT is held by
//   value only, never as an array's element type or by reference;
// - an object converts to VT_UNKNOWN, to VT_DISPATCH when it answers IDispatch, and to any other type through the
//   value of its default member (DISPID_VALUE);
// - an array converts only to its own type; VT_VOID, VT_RECORD and the types beyond VT_UINT are refused
//   with DISP_E_BADVARTYPE.

namespace vorn {

/// Whether a VARIANT of type `vt` owns nothing: its bytes are a copy of it, and clearing it only forgets it.
constexpr bool variant_owns_nothing(VARTYPE vt) noexcept {
  constexpr auto bit = [](VARTYPE type) { return uint64_t{1} << type; };
  constexpr uint64_t kOwnsNothing = bit(VT_EMPTY) | bit(VT_NULL) | bit(VT_I2) | bit(VT_I4) | bit(VT_R4) | bit(VT_R8) |
                                    bit(VT_CY) | bit(VT_DATE) | bit(VT_ERROR) | bit(VT_BOOL) | bit(VT_DECIMAL) |
                                    bit(VT_I1) | bit(VT_UI1) | bit(VT_UI2) | bit(VT_UI4) | bit(VT_I8) | bit(VT_UI8) |
                                    bit(VT_INT) | bit(VT_UINT) | bit(VT_HRESULT);
  return vt < 64 && ((kOwnsNothing >> vt) & 1) != 0;
}

/// Makes `v` VT_EMPTY without freeing anything.
VORN_API void VariantInit(VARIANT* v) noexcept;

/// Frees what `v` owns and makes it VT_EMPTY. A type that no VARIANT can hold gives DISP_E_BADVARTYPE, a locked array
/// DISP_E_ARRAYISLOCKED; `v` is then left alone.
VORN_API HRESULT VariantClear(VARIANT* v) noexcept;

/// Clears `target` and makes it a deep copy of `source` (strings and arrays copied, interfaces counted). By-reference
/// sources are copied as references. An array whose descriptor names no element type must have elements of the size
/// that the VARIANT's type gives, or the copy is E_INVALIDARG. On failure `target` is VT_EMPTY.
VORN_API HRESULT VariantCopy(VARIANT* target, const VARIANT* source) noexcept;

/// As VariantCopy, but a by-reference source is copied as the value it refers to.
VORN_API HRESULT VariantCopyInd(VARIANT* target, const VARIANT* source) noexcept;

/// Converts `source` into `target` as type `vt` by the rules above; `target` may be `source`. On failure `target` is
/// unchanged. `flags` is kept for callers and has no effect.
VORN_API HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE vt) noexcept;

/// The same; no conversion depends on a locale.
VORN_API HRESULT VariantChangeTypeEx(VARIANT* target, const VARIANT* source, LCID lcid, USHORT flags,
                                     VARTYPE vt) noexcept;

/// A date as whole days from 1899-12-30 and the time of day in ticks of 100 µs (0 to 863999999). The integer part
/// counts days backwards for negative dates, and the fraction is the positive time. The ticks are cut to whole
/// seconds; only a remainder of 9999 ticks completes the second (and may reach the next day). False for a NaN or
/// infinite date.
VORN_API bool ole_date_split(DATE date, double& days, int64_t& ticks) noexcept;

/// Ticks of 100 µs in a day.
inline constexpr int64_t kOleTicksPerDay = 864000000;

}  // namespace vorn
