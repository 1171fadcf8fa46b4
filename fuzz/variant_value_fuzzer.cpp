#include <algorithm>
#include <cstring>
#include <vector>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>

#include "fuzzer.h"
#include "support/test_process.h"

namespace vorn::fuzz {
namespace {

constexpr size_t kMaxDims = 3;
constexpr ULONG kMaxCount = 6;
constexpr UINT kMaxTextUnits = 64;

BSTR text(fuzz::ByteReader& in) {
  const UINT length = in.byte() % (kMaxTextUnits + 1);
  BSTR s = SysAllocStringLen(nullptr, length);
  in.fill(s, size_t{length} * 2);
  return s;
}

/// A scalar VARIANT of any type, its value from the input; strings are real BSTRs and objects null.
void scalar(fuzz::ByteReader& in, VARIANT& v) {
  VariantInit(&v);
  const auto vt = in.next<VARTYPE>();
  in.fill(&v.llVal, 16);
  if (vt == VT_DECIMAL) {
    in.fill(&v.decVal, sizeof v.decVal);
  } else if (vt == VT_BSTR) {
    v.bstrVal = text(in);
  } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN || (vt & (VT_ARRAY | VT_BYREF)) || vt == VT_RECORD) {
    v.llVal = 0;
    v.brecVal.pRecInfo = nullptr;
    v.vt = (vt & (VT_ARRAY | VT_BYREF)) ? VARTYPE(VT_EMPTY) : vt;
    if (v.vt == VT_RECORD) v.vt = VT_EMPTY;
    return;
  }
  v.vt = vt;
}

/// One of the types that an array holds.
VARTYPE element_type(fuzz::ByteReader& in) {
  constexpr VARTYPE kTypes[] = {VT_I2,    VT_I4,   VT_R4,      VT_R8,      VT_CY,   VT_DATE,     VT_BSTR,
                                VT_ERROR, VT_BOOL, VT_VARIANT, VT_DECIMAL, VT_I1,   VT_UI1,      VT_UI2,
                                VT_UI4,   VT_I8,   VT_UI8,     VT_INT,     VT_UINT, VT_DISPATCH, VT_UNKNOWN};
  return kTypes[in.byte() % std::size(kTypes)];
}

/// A SAFEARRAY with bounds, features and elements from the input.
SAFEARRAY* array(fuzz::ByteReader& in, VARTYPE& vt) {
  vt = element_type(in);
  SAFEARRAYBOUND bounds[kMaxDims];
  const UINT dims = 1 + in.byte() % kMaxDims;
  for (UINT i = 0; i < dims; ++i) bounds[i] = {in.byte() % (kMaxCount + 1), in.next<LONG>()};
  SAFEARRAY* psa = SafeArrayCreate(vt, dims, bounds);
  if (!psa) return nullptr;
  uint64_t elements = 1;
  for (UINT i = 0; i < dims; ++i) elements *= bounds[i].cElements;
  auto* data = static_cast<char*>(psa->pvData);
  for (uint64_t i = 0; i < elements; ++i) {
    char* element = data + i * psa->cbElements;
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
      // Left null: the input makes no objects.
    } else if (vt == VT_BSTR) {
      *reinterpret_cast<BSTR*>(element) = text(in);
    } else if (vt == VT_VARIANT) {
      scalar(in, *reinterpret_cast<VARIANT*>(element));
    } else {
      in.fill(element, psa->cbElements);
    }
  }
  // The element type may be left out; then the VARIANT's type is used.
  if (in.byte() & 1) psa->fFeatures &= ~FADF_HAVEVARTYPE;
  return psa;
}

/// The elements of all dimensions, saturated at the largest count.
uint64_t element_count(const SAFEARRAY* psa) {
  uint64_t count = 1;
  for (UINT i = 0; i < psa->cDims; ++i) {
    if (__builtin_mul_overflow(count, uint64_t{psa->rgsabound[i].cElements}, &count)) return UINT64_MAX;
  }
  return count;
}

/// Changes the element kind or the element size of an array that stores its element type, or raises the count of its
/// last dimension past its data, for its life.
class Lie {
 public:
  Lie(fuzz::ByteReader& in, SAFEARRAY* psa) : psa_(psa && (psa->fFeatures & FADF_HAVEVARTYPE) ? psa : nullptr) {
    constexpr USHORT kKinds[] = {FADF_BSTR, FADF_UNKNOWN, FADF_DISPATCH, FADF_VARIANT};
    constexpr ULONG kSizes[] = {0, 1, 2, 4, 8, 16, 24, 0xFFFFFFFF};
    const uint8_t told = in.byte();
    const uint8_t more = in.byte();
    if (!psa_) return;
    features_ = psa_->fFeatures;
    size_ = psa_->cbElements;
    last_ = psa_->rgsabound[0].cElements;
    if (told & 1) psa_->fFeatures ^= kKinds[(told >> 1) % std::size(kKinds)];
    if (told & 0x10) psa_->cbElements = kSizes[(told >> 5) % std::size(kSizes)];
    if (told & 0x08 && psa_->pvData) {
      const uint64_t before = element_count(psa_);
      psa_->rgsabound[0].cElements += 1 + (more & 0x80 ? 0xFFFFFFF0 : more);
      raised_ = element_count(psa_) > before;
    }
  }
  ~Lie() {
    if (!psa_) return;
    psa_->fFeatures = features_;
    psa_->cbElements = size_;
    psa_->rgsabound[0].cElements = last_;
  }
  Lie(const Lie&) = delete;
  Lie& operator=(const Lie&) = delete;

  bool told() const { return psa_ && (psa_->fFeatures != features_ || psa_->cbElements != size_ || raised_); }

 private:
  SAFEARRAY* psa_;
  USHORT features_ = 0;
  ULONG size_ = 0;
  ULONG last_ = 0;
  bool raised_ = false;
};

}  // namespace
}  // namespace vorn::fuzz

// The input describes a VARIANT: a scalar, a reference to one or to nothing, or a SAFEARRAY, perhaps without data,
// read as another element type than it holds, or with features that belie the type that it stores or bounds raised
// past its data.
// Reading it either gives a value or raises COMException; a value read writes back as a VARIANT again.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;

  fuzz::ByteReader in(data, size);
  OwnedVariant referredHolder;
  VARIANT& referred = referredHolder.get();
  OwnedVariant vHolder;
  VARIANT& v = vHolder.get();
  const uint8_t shape = in.byte() % 5;
  SAFEARRAY* bare = nullptr;
  if (shape == 0) {
    fuzz::scalar(in, v);
  } else if (shape == 1) {
    fuzz::scalar(in, referred);
    v.vt = VT_VARIANT | VT_BYREF;
    v.pvarVal = &referred;
  } else if (shape == 2) {
    VARTYPE vt;
    v.parray = fuzz::array(in, vt);
    // A descriptor that doesn't name its element type may be read as a VARIANT of another.
    if (v.parray && !(v.parray->fFeatures & FADF_HAVEVARTYPE) && (in.byte() & 1)) vt = fuzz::element_type(in);
    v.vt = VT_ARRAY | vt;
  } else if (shape == 3) {
    // A reference of any type that points nowhere.
    const uint8_t type = in.byte();
    v.vt = VARTYPE(type % (VT_CLSID + 1)) | VT_BYREF | (type & 0x80 ? VT_ARRAY : 0);
    v.byref = nullptr;
  } else {
    // An array whose bounds name elements that it has no data for.
    VARTYPE vt;
    const OwnedSafeArray full(fuzz::array(in, vt));
    if (full.get() && succeeded(SafeArrayAllocDescriptorEx(vt, full.get()->cDims, &bare))) {
      std::copy(full.get()->rgsabound, full.get()->rgsabound + full.get()->cDims, bare->rgsabound);
    }
    v.vt = VT_ARRAY | vt;
    v.parray = bare;
  }
  const int flags = in.byte() & 1 ? kVariantArraysAsValues : 0;
  // A descriptor that names its element type may belie it with another element kind or size; it must be refused.
  const fuzz::Lie lie(in, v.vt & VT_ARRAY ? v.parray : nullptr);
  if (lie.told()) {
    OwnedVariant copy;
    fuzz::require(VariantCopy(copy.out(), &v) == E_INVALIDARG);
  }
  Value value;
  try {
    variant_to_value(v, value, flags);
    fuzz::require(!lie.told());
    OwnedVariant back;
    try {
      value_to_variant_val(value, back.get());
    } catch (const COMException& e) {
      // Arrays go back only as dispatch objects, which the conversions don't make.
      fuzz::require(e.hresult() == E_NOTIMPL);
    }
  } catch (const COMException& e) {
    fuzz::require(failed(e.hresult()));
  }
  return 0;
}
