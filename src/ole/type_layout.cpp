/*
 * Works out a type's function offsets, member counts, and instance and table sizes. LayOut holds
 * the library's exclusive lock and does these in that order; the sizes come last, by recursion
 * through base interfaces or nested records. One LayoutWalk carries the results and the depth
 * through that recursion. Types of this library are measured from their members, others through
 * ITypeInfo.
 */
#include <algorithm>

#include "ole/element_size.h"
#include "ole/type_library.h"

namespace vorn::ole {
namespace {

constexpr SHORT kVirtualSlot = 8;
constexpr WORD kSlotSize = 4;
constexpr WORD kDispatchTableSize = 0x38;
constexpr uint64_t kMaxTableSize = 0xFFFF;
constexpr size_t kMaxCount = 0xFFFF;
constexpr ULONG kInterfaceInstance = 4;
constexpr WORD kDefaultAlignment = 4;

/// `a` + `b`, and `a` × `b`, held at what a 32-bit size can say.
uint64_t saturated_sum(uint64_t a, uint64_t b) { return std::min<uint64_t>(a + b, UINT32_MAX); }
uint64_t saturated_product(uint64_t a, uint64_t b) {
  uint64_t product;
  // A product past 64 bits lands on the same ceiling as one past 32: 8 × 0x20000000 is 0x100000000
  // and gives 0xFFFFFFFF.
  return __builtin_mul_overflow(a, b, &product) ? UINT32_MAX : std::min<uint64_t>(product, UINT32_MAX);
}

}  // namespace

uint64_t TypeInfo::ownFunctionSlots(LayoutWalk& walk) {
  uint64_t slots = functions_.size();
  for (const auto& [href, flags] : implemented_) {
    if (ITypeInfo* base = referenced(href)) slots = saturated_sum(slots, function_slots(library_, base, walk));
  }
  return slots;
}

uint64_t TypeInfo::function_slots(TypeLibrary& library, ITypeInfo* info, LayoutWalk& walk) {
  // Tested before the entry is made, so a type cut off here is not remembered as 0 and a shorter
  // path can still count it. Depths 0 to 15 are walked.
  if (walk.depth >= kMaxNesting) return 0;
  const auto [entry, fresh] = walk.slots.try_emplace(info, 0);
  uint64_t& slots = entry->second;  // stays where it is while the map grows
  if (!fresh) return slots;
  ++walk.depth;
  if (TypeInfo* own = library.own(info)) {
    slots = own->ownFunctionSlots(walk);
  } else if (TYPEATTR * attr; succeeded(info->GetTypeAttr(&attr))) {
    // Both counts are copied out because the attributes must not be read after ReleaseTypeAttr.
    // With 2 functions here and 3 in the base, `found` goes from 2 to 5.
    uint64_t found = attr->cFuncs;
    const UINT implemented = attr->cImplTypes;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < implemented; ++i) {
      HREFTYPE href;
      ITypeInfo* base;
      if (failed(info->GetRefTypeOfImplType(i, &href)) || failed(info->GetRefTypeInfo(href, &base)) || !base) continue;
      walk.held.push_back(InterfacePtr<ITypeInfo>::adopt(base));
      found = saturated_sum(found, function_slots(library, base, walk));
    }
    slots = found;
  }
  --walk.depth;
  return slots;
}

// The bytes one value takes inside a record. A pointer is 8 whatever it points at, so a record
// holding a pointer to itself is not walked again.
uint64_t TypeInfo::elementSize(const TYPEDESC& type, LayoutWalk& walk) {
  switch (type.vt) {
    case VT_HRESULT:
      return 4;
    case VT_PTR:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_FILETIME:
      return 8;
    case VT_CLSID:
      return 16;
    case VT_SAFEARRAY:
      return 32;
    case VT_CARRAY: {
      if (!type.lpadesc) return 0;
      uint64_t size = elementSize(type.lpadesc->tdescElem, walk);
      for (USHORT i = 0; i < type.lpadesc->cDims; ++i) {
        // A 4-byte element with bounds 3 and 5 goes 4, 12, 60; a bound of 0 makes the whole array
        // 0.
        size = saturated_product(size, type.lpadesc->rgbounds[i].cElements);
      }
      return size;
    }
    case VT_USERDEFINED: {
      ITypeInfo* other = referenced(type.hreftype);
      return other ? variables_size(library_, other, walk) : 0;
    }
    default:
      return element_size(type.vt);
  }
}

uint64_t TypeInfo::ownVariablesSize(LayoutWalk& walk) {
  uint64_t size = 0;
  for (const auto& v : variables_) size = saturated_sum(size, elementSize(v->desc.elemdescVar.tdesc, walk));
  return size;
}

uint64_t TypeInfo::variables_size(TypeLibrary& library, ITypeInfo* info, LayoutWalk& walk) {
  if (walk.depth >= kMaxNesting) return 0;
  const auto [entry, fresh] = walk.sizes.try_emplace(info, 0);
  uint64_t& size = entry->second;
  if (!fresh) return size;
  ++walk.depth;
  // Summing the members here means the answer does not depend on whether that type's own LayOut
  // has run.
  if (TypeInfo* own = library.own(info)) {
    size = own->ownVariablesSize(walk);
  } else if (TYPEATTR * attr; succeeded(info->GetTypeAttr(&attr))) {
    // Another library's record keeps its own layout.
    size = attr->cbSizeInstance;
    info->ReleaseTypeAttr(attr);
  }
  --walk.depth;
  return size;
}

HRESULT TypeInfo::LayOut() {
  return guarded([&] {
    const ExclusiveLock lock(library_.lock());
    // A clash does not stop the layout: counts and sizes are still set, and a count that is too
    // large replaces the clash as the result.
    HRESULT result = layOutFunctions();
    // The counts are 16 bits wide: a type with more members than they can say is refused, and shows as many as fit.
    const auto count = [&](size_t size, WORD& into) {
      if (size > kMaxCount) result = TYPE_E_SIZETOOBIG;
      into = static_cast<WORD>(std::min(size, kMaxCount));
    };
    count(functions_.size(), attr_.cFuncs);
    count(variables_.size(), attr_.cVars);
    count(implemented_.size(), attr_.cImplTypes);
    sizeInstance();
    return result;
  });
}

HRESULT TypeInfo::layOutFunctions() {
  SHORT offset = 0;
  const WString* previous = nullptr;
  // The invoke kinds taken so far by each name and each member ID, as one mask.
  HashMap<WString, int32_t, HashNocase, CompareNocase> byName;
  HashMap<MEMBERID, int32_t> byId;
  HRESULT result = S_OK;
  // Tests and records in one step. A property get (2) and put (4) of one name make the mask 6
  // without a clash; a second get then finds its bit taken.
  const auto clashes = [&](int32_t& kinds, INVOKEKIND kind) {
    const bool clash = (kinds & kind) != 0;
    kinds |= kind;
    return clash;
  };
  for (const auto& f : functions_) {
    // Only a virtual function moves the offset on, so any other kind shares its offset with the
    // function after it.
    f->desc.oVft = offset;
    if (f->desc.funckind == FUNC_VIRTUAL || f->desc.funckind == FUNC_PUREVIRTUAL) offset += kVirtualSlot;
    // The borrowed name is stored in the record and takes part in the clash test below. A first
    // function without a name stays unnamed.
    if (f->name.empty() && previous) f->name = *previous;
    previous = &f->name;
    const bool nameClash = !f->name.empty() && clashes(byName[f->name], f->desc.invkind);
    // The ID test stands first because it also records the kind; behind a true `nameClash` the ||
    // would skip it.
    if (clashes(byId[f->desc.memid], f->desc.invkind) || nameClash) result = TYPE_E_NAMECONFLICT;
  }
  return result;
}

void TypeInfo::sizeInstance() {
  LayoutWalk walk;
  switch (attr_.typekind) {
    case TKIND_ENUM:
    case TKIND_ALIAS:
      attr_.cbSizeInstance = 0;
      attr_.cbSizeVft = 0;
      attr_.cbAlignment = kDefaultAlignment;
      break;
    case TKIND_RECORD:
      // The cast loses nothing, since the sums are held at 32 bits. cbAlignment keeps the value it
      // had.
      attr_.cbSizeInstance = static_cast<ULONG>(variables_size(library_, this, walk));
      attr_.cbSizeVft = 0;
      break;
    case TKIND_MODULE:
      attr_.cbSizeInstance = 0;
      attr_.cbSizeVft = 0;
      attr_.cbAlignment = 0;
      break;
    case TKIND_INTERFACE:
      attr_.cbSizeInstance = kInterfaceInstance;
      // 5 slots give 20 bytes; 20000 slots would give 80000 and are held at 65535.
      attr_.cbSizeVft =
          static_cast<WORD>(std::min<uint64_t>(kSlotSize * function_slots(library_, this, walk), kMaxTableSize));
      attr_.cbAlignment = kDefaultAlignment;
      break;
    case TKIND_DISPATCH:
      attr_.cbSizeInstance = kInterfaceInstance;
      attr_.cbSizeVft = kDispatchTableSize;
      attr_.cbAlignment = kDefaultAlignment;
      break;
    case TKIND_COCLASS:
      attr_.cbSizeInstance = kInterfaceInstance;
      attr_.cbSizeVft = 0;
      attr_.cbAlignment = kDefaultAlignment;
      break;
    default:
      attr_.cbSizeInstance = 0;
      attr_.cbSizeVft = 0;
      break;
  }
}

}  // namespace vorn::ole
