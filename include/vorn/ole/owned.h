#pragma once

#include <span>
#include <type_traits>
#include <utility>

#include <vorn/ole/bstr.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>

// Holders of automation data: each frees what it holds when it goes (a VARIANT is cleared, a BSTR freed, a SAFEARRAY
// destroyed) and is moved, never copied. `out()` frees what is held and gives the place for a function that fills it;
// `release()` gives up what is held, which the caller then owns.
//
//     OwnedVariant result;
//     dispatch->Invoke(id, kNullGuid, 0, DISPATCH_PROPERTYGET, &params, result.out(), nullptr, nullptr);
//     variant_to_value(result.get(), value);
//
// A VARIANT by reference owns nothing, so a holder may keep one: clearing it only forgets it.
//
// Where a VARIANT or a SAFEARRAY that is owned lives outside a holder, in a caller's structure or behind a reference,
// `free_in_place` frees it and gives the code, for an operation that must fail when the free does:
//
//     check_hresult(free_in_place(target));
//     target.vt = VT_ARRAY | VT_I4;
//     target.parray = made.release();

namespace vorn {

class OwnedVariant {
 public:
  OwnedVariant() noexcept { VariantInit(&v_); }
  /// Takes over what `v` holds; `v` is left empty.
  explicit OwnedVariant(VARIANT& v) noexcept : v_(v) { VariantInit(&v); }
  ~OwnedVariant() { VariantClear(&v_); }
  OwnedVariant(OwnedVariant&& other) noexcept : v_(other.release()) {}
  OwnedVariant& operator=(OwnedVariant&& other) noexcept {
    if (this != &other) {
      VariantClear(&v_);
      v_ = other.release();
    }
    return *this;
  }

  VARIANT& get() noexcept { return v_; }
  const VARIANT& get() const noexcept { return v_; }
  VARIANT* out() noexcept {
    VariantClear(&v_);
    return &v_;
  }
  VARIANT release() noexcept {
    const VARIANT taken = v_;
    VariantInit(&v_);
    return taken;
  }

  /// The VARIANTs of consecutive holders, as one array: a holder is laid out as its VARIANT.
  static VARIANT* array(std::span<OwnedVariant> holders) noexcept {
    return holders.empty() ? nullptr : &holders.front().v_;
  }

 private:
  VARIANT v_;
};

static_assert(sizeof(OwnedVariant) == sizeof(VARIANT) && std::is_standard_layout_v<OwnedVariant>);

/// A pointer to what `Free` frees: OwnedBstr and OwnedSafeArray.
template <class Pointer, auto Free>
class OwnedPointer {
 public:
  OwnedPointer() noexcept = default;
  /// Takes over `p`.
  explicit OwnedPointer(Pointer p) noexcept : p_(p) {}
  ~OwnedPointer() { Free(p_); }
  OwnedPointer(OwnedPointer&& other) noexcept : p_(other.release()) {}
  OwnedPointer& operator=(OwnedPointer&& other) noexcept {
    if (this != &other) {
      Free(p_);
      p_ = other.release();
    }
    return *this;
  }

  Pointer get() const noexcept { return p_; }
  Pointer* out() noexcept {
    Free(std::exchange(p_, nullptr));
    return &p_;
  }
  Pointer release() noexcept { return std::exchange(p_, nullptr); }

 private:
  Pointer p_ = nullptr;
};

using OwnedBstr = OwnedPointer<BSTR, &SysFreeString>;
/// A locked array can't be destroyed, and is left as it is.
using OwnedSafeArray = OwnedPointer<SAFEARRAY*, &SafeArrayDestroy>;

/// Clears `v` as VariantClear does: on success it is VT_EMPTY; a failure (a locked array, a type that no VARIANT
/// holds) leaves it as it was and gives its code.
[[nodiscard]] inline HRESULT free_in_place(VARIANT& v) noexcept { return VariantClear(&v); }

/// Destroys the array that `psa` points to, which may be none, and sets `psa` to null; a locked array is left as it is,
/// and its code given.
[[nodiscard]] inline HRESULT free_in_place(SAFEARRAY*& psa) noexcept {
  const HRESULT hr = SafeArrayDestroy(psa);
  if (succeeded(hr)) psa = nullptr;
  return hr;
}

}  // namespace vorn
