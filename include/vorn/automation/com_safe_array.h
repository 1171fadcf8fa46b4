#pragma once

#include <span>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/types.h>
#include <vorn/values/value.h>

// COMSafeArray, the script value that holds a SAFEARRAY of any element type and any number of dimensions. Scripts
// number its dimensions from 0; the script's dimension d is `rgsabound[d]`, which automation counts as dimension
// cDims - d.

namespace vorn {

inline constexpr GUID kCOMSafeArrayTypeId = "5e450ae7-6cba-40da-a0bf-6cd3c321bd04"_guid;
inline constexpr GUID kCOMSafeArrayClsid = "4abb2b83-0307-4a84-806a-53aa9eaa8e96"_guid;
inline constexpr GUID kCOMSafeArrayEnumClsid = "1c69059f-bfeb-41e3-8e9b-13b9bd1fded1"_guid;

/// A SAFEARRAY that values and conversions own together, with the element type for a descriptor that has none.
class VORN_API SafeArrayHolder : public Refcountable<SafeArrayHolder> {
 public:
  /// Takes `psa`, which is destroyed with the last owner.
  SafeArrayHolder(OwnedSafeArray psa, VARTYPE vartype) noexcept : array_(std::move(psa)), vartype_(vartype) {}
  SafeArrayHolder(SAFEARRAY* psa, VARTYPE vartype) noexcept : SafeArrayHolder(OwnedSafeArray(psa), vartype) {}
  SafeArrayHolder(const SafeArrayHolder&) = delete;
  SafeArrayHolder& operator=(const SafeArrayHolder&) = delete;

  /// A new array of `vt` elements (VT_VARIANT for 0) with bounds in the script's order. Throws COMException
  /// DISP_E_BADVARTYPE.
  static SharedPtr<SafeArrayHolder> create(VARTYPE vt, std::span<const SAFEARRAYBOUND> bounds);
  /// A copy of `psa`; its stored element type wins over `vt`. Throws COMException.
  static SharedPtr<SafeArrayHolder> copy(SAFEARRAY* psa, VARTYPE vt = VT_EMPTY);

  SAFEARRAY* array() const noexcept { return array_.get(); }
  /// From the features: strings, interfaces, VARIANTs, the stored type, VT_USERDEFINED for records, else `vartype`.
  VARTYPE elementType() const noexcept;

 private:
  OwnedSafeArray array_;
  VARTYPE vartype_;
};

/// How conversions and servers reach the array of a COMSafeArray. Failures raise COMException unless said otherwise.
struct VORN_API ICOMSafeArray : IUnknown {
  static constexpr GUID kIid = "643be53b-0622-4263-a57a-ccf573608859"_guid;

  /// A new array from an Array of values, with the bounds in declared order when there are any.
  virtual void assignFromArray(const GenericValue& value, VARTYPE vt, std::span<const SAFEARRAYBOUND> bounds) = 0;
  /// A copy of the other's array and its type-cache flag.
  virtual void copyFrom(ICOMSafeArray* source) = 0;
  /// A new array; no bounds make one dimension of one element.
  virtual void create(VARTYPE vt, std::span<const SAFEARRAYBOUND> bounds) = 0;
  virtual VARTYPE elementType() = 0;
  virtual uint32_t dimensions() = 0;
  /// Dimension `d` counted from 0 in automation's order.
  virtual SAFEARRAYBOUND bound(uint32_t d) = 0;
  /// `indices` in automation's order, dimension 1 first. A failure raises ContextException around COMException.
  virtual void getElement(const LONG* indices, GenericValue& out) = 0;
  virtual bool isResizable() = 0;
  /// The array as nested Arrays. A failure raises ContextException around COMException.
  virtual void unload(GenericValue& out) = 0;
  /// Copies the array into `target`: into its own array when that has the same element type and shape, else as a
  /// new copy; a reference to another array gives DISP_E_TYPEMISMATCH. Failures raise ContextException.
  virtual void toVariant(VARIANT& target) = 0;
  /// A failure raises ContextException around COMException.
  virtual void putElement(const LONG* indices, const GenericValue* value) = 0;
  /// Resizes the script's dimension 0.
  virtual void redim(LONG lower, ULONG count) = 0;
  virtual VARTYPE variantType() = 0;
  virtual bool typeCacheFlag() = 0;
};

/// A new COMSafeArray over `holder`.
VORN_API InterfacePtr<IValue> make_com_safe_array(SharedPtr<SafeArrayHolder> holder, bool typeCache);

}  // namespace vorn
