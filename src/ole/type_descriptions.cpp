#include "ole/type_descriptions.h"

#include <algorithm>
#include <cstring>

#include <vorn/ole/variant.h>

namespace vorn::ole {
namespace {

/// Type descriptions nest through pointers and arrays; deeper ones are refused.
constexpr int kMaxTypeDepth = 32;

}  // namespace

DescriptionStore::~DescriptionStore() {
  for (VARIANT* v : variants_) VariantClear(v);
  for (void* block : blocks_) halvo_delete(block);
}

void* DescriptionStore::allocate(size_t bytes) {
  reserve_one_more(blocks_);
  void* block = halvo_new(bytes);
  std::memset(block, 0, bytes);
  blocks_.push_back(block);
  return block;
}

VARIANT* DescriptionStore::track(VARIANT* v) {
  variants_.push_back(v);  // room was reserved before the allocation
  return v;
}

HRESULT DescriptionStore::copy(const TYPEDESC& from, TYPEDESC& to) { return copy(from, to, 0); }

HRESULT DescriptionStore::copy(const TYPEDESC& from, TYPEDESC& to, int depth) {
  if (depth > kMaxTypeDepth) return E_INVALIDARG;
  to = from;
  switch (from.vt) {
    case VT_PTR:
    case VT_SAFEARRAY:
      if (from.lptdesc) {
        to.lptdesc = static_cast<TYPEDESC*>(allocate(sizeof(TYPEDESC)));
        return copy(*from.lptdesc, *to.lptdesc, depth + 1);
      }
      break;
    case VT_CARRAY:
      if (from.lpadesc) {
        const size_t bytes =
            offsetof(ARRAYDESC, rgbounds) + std::max<size_t>(from.lpadesc->cDims, 1) * sizeof(SAFEARRAYBOUND);
        to.lpadesc = static_cast<ARRAYDESC*>(allocate(bytes));
        std::memcpy(to.lpadesc, from.lpadesc, bytes);
        return copy(from.lpadesc->tdescElem, to.lpadesc->tdescElem, depth + 1);
      }
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT DescriptionStore::copy(const ELEMDESC& from, ELEMDESC& to) {
  std::memcpy(&to, &from, sizeof to);
  // Only a default value is owned by the description; any other pointer there is the caller's.
  to.paramdesc.pparamdescex = nullptr;
  if (const HRESULT result = copy(from.tdesc, to.tdesc); failed(result)) return result;
  const PARAMDESCEX* defaults = from.paramdesc.pparamdescex;
  if (!(from.paramdesc.wParamFlags & PARAMFLAG_FHASDEFAULT) || !defaults) return S_OK;
  reserve_one_more(variants_);
  auto* copied = static_cast<PARAMDESCEX*>(allocate(sizeof(PARAMDESCEX)));
  copied->cBytes = defaults->cBytes;
  to.paramdesc.pparamdescex = copied;
  return VariantCopy(track(&copied->varDefaultValue), &defaults->varDefaultValue);
}

HRESULT DescriptionStore::copy(const VARIANT& from, VARIANT*& to) {
  reserve_one_more(variants_);
  to = track(static_cast<VARIANT*>(allocate(sizeof(VARIANT))));
  return VariantCopy(to, &from);
}

}  // namespace vorn::ole
