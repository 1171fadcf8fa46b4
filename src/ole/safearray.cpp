#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include <halvo/memory.h>
#include <halvo/unordered_map.h>
#include <tsu/immortal.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/record_info.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>

#include "ole/element_size.h"

namespace vorn {
namespace {

/// What the 16 bytes before a descriptor hold.
struct Header {
  IRecordInfo* record;
  uint32_t reserved;
  uint32_t vartype;
};
static_assert(sizeof(Header) == 16);

constexpr USHORT kOwnedElsewhere = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
constexpr USHORT kElementKinds = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT | FADF_RECORD;
constexpr ULONG kMaxLocks = std::numeric_limits<USHORT>::max();

Header& header_of(SAFEARRAY* psa) { return reinterpret_cast<Header*>(psa)[-1]; }
const Header& header_of(const SAFEARRAY* psa) { return reinterpret_cast<const Header*>(psa)[-1]; }

size_t descriptor_size(UINT dims) { return offsetof(SAFEARRAY, rgsabound) + size_t{dims} * sizeof(SAFEARRAYBOUND); }

/// The bound of dimension `dim` (1 first).
SAFEARRAYBOUND& bound_of(SAFEARRAY* psa, UINT dim) { return psa->rgsabound[psa->cDims - dim]; }

/// The element count of all dimensions; false when it overflows.
bool count_elements(const SAFEARRAY* psa, uint64_t& count) {
  count = 1;
  for (UINT i = 0; i < psa->cDims; ++i) {
    if (__builtin_mul_overflow(count, uint64_t{psa->rgsabound[i].cElements}, &count)) return false;
  }
  return true;
}

/// The bytes of all elements; false when the size overflows.
bool data_size(const SAFEARRAY* psa, size_t& bytes) {
  uint64_t count;
  uint64_t total;
  if (!count_elements(psa, count) || __builtin_mul_overflow(count, uint64_t{psa->cbElements}, &total) ||
      total > std::numeric_limits<size_t>::max()) {
    return false;
  }
  bytes = static_cast<size_t>(total);
  return true;
}

HRESULT allocate_descriptor(UINT dims, SAFEARRAY** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (dims == 0 || dims > std::numeric_limits<USHORT>::max()) return E_INVALIDARG;
  const size_t size = sizeof(Header) + descriptor_size(dims);
  auto* block = static_cast<char*>(halvo_new_nothrow(size));
  if (!block) return E_OUTOFMEMORY;
  std::memset(block, 0, size);
  *out = reinterpret_cast<SAFEARRAY*>(block + sizeof(Header));
  (*out)->cDims = static_cast<USHORT>(dims);
  return S_OK;
}

/// What the header holds for a descriptor's features: the record with FADF_RECORD, an IID with FADF_HAVEIID, the
/// element type with FADF_HAVEVARTYPE. The rest is no part of a caller's descriptor and is never read.
IRecordInfo* record_of(const SAFEARRAY* psa) { return psa->fFeatures & FADF_RECORD ? header_of(psa).record : nullptr; }

void free_descriptor(SAFEARRAY* psa) {
  if (IRecordInfo* record = record_of(psa)) record->Release();
  halvo_delete(&header_of(psa));
}

/// Sets the element type, its features and its size.
HRESULT set_element_type(SAFEARRAY* psa, VARTYPE vt, IRecordInfo* record) {
  if (vt == VT_RECORD) {
    ULONG size = 0;
    if (!record || failed(record->GetSize(&size)) || size == 0) return E_INVALIDARG;
    record->AddRef();
    header_of(psa).record = record;
    psa->fFeatures = FADF_RECORD;
    psa->cbElements = size;
    return S_OK;
  }
  const ULONG size = ole::element_size(vt);
  if (size == 0) return DISP_E_BADVARTYPE;
  header_of(psa).vartype = vt;
  psa->fFeatures = ole::element_kind(vt) | FADF_HAVEVARTYPE;
  psa->cbElements = size;
  return S_OK;
}

/// Frees what each of `count` elements from `data` owns, leaving them zero.
void clear_elements(SAFEARRAY* psa, char* data, uint64_t count) {
  const USHORT kind = psa->fFeatures & kElementKinds;
  if (!kind) return;
  for (uint64_t i = 0; i < count; ++i) {
    void* element = data + i * psa->cbElements;
    if (kind & FADF_BSTR) {
      SysFreeString(*static_cast<BSTR*>(element));
    } else if (kind & (FADF_UNKNOWN | FADF_DISPATCH)) {
      if (auto* unknown = *static_cast<IUnknown**>(element)) unknown->Release();
    } else if (kind & FADF_VARIANT) {
      VariantClear(static_cast<VARIANT*>(element));
    } else if (IRecordInfo* record = record_of(psa)) {
      record->RecordClear(element);
    }
    std::memset(element, 0, psa->cbElements);
  }
}

/// Copies one element into a place that owns nothing.
HRESULT copy_element(SAFEARRAY* psa, const void* from, void* to) {
  const USHORT kind = psa->fFeatures & kElementKinds;
  if (kind & FADF_BSTR) {
    BSTR source = *static_cast<const BSTR*>(from);
    BSTR copy =
        source ? SysAllocStringByteLen(reinterpret_cast<const char*>(source), SysStringByteLen(source)) : nullptr;
    if (source && !copy) return E_OUTOFMEMORY;
    *static_cast<BSTR*>(to) = copy;
  } else if (kind & (FADF_UNKNOWN | FADF_DISPATCH)) {
    auto* unknown = *static_cast<IUnknown* const*>(from);
    if (unknown) unknown->AddRef();
    *static_cast<IUnknown**>(to) = unknown;
  } else if (kind & FADF_VARIANT) {
    VariantInit(static_cast<VARIANT*>(to));
    return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
  } else if (kind & FADF_RECORD) {
    IRecordInfo* record = record_of(psa);
    if (!record) return E_INVALIDARG;
    return record->RecordCopy(const_cast<void*>(from), to);
  } else {
    std::memcpy(to, from, psa->cbElements);
  }
  return S_OK;
}

/// Counts the copies of arrays that this thread has under way, each inside the last.
class CopyNesting {
 public:
  CopyNesting() noexcept { ++depth(); }
  ~CopyNesting() { --depth(); }
  CopyNesting(const CopyNesting&) = delete;
  CopyNesting& operator=(const CopyNesting&) = delete;

  static bool tooDeep() noexcept { return depth() > kMaxArrayNesting; }

 private:
  static int& depth() noexcept {
    thread_local int copies = 0;
    return copies;
  }
};

/// The sizes of the data blocks that this library made for arrays. A descriptor keeps no size of its own, and a
/// caller may raise its bounds or its element size once the data is made; what such a descriptor asks of data made
/// here is checked against the size recorded for it. Data that a caller hands an array is the caller's to size. Any
/// thread may use it.
class DataSizes {
 public:
  /// False when there is no memory to record the size.
  bool add(const void* data, size_t bytes) noexcept {
    try {
      const std::lock_guard lock(mutex_);
      sizes_.insert_or_assign(data, bytes);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void remove(const void* data) noexcept {
    const std::lock_guard lock(mutex_);
    sizes_.erase(data);
  }

  /// Whether `bytes` from `data` lie within the block made there; true for data that was not made here.
  bool holds(const void* data, size_t bytes) const noexcept {
    const std::lock_guard lock(mutex_);
    const auto found = sizes_.find(data);
    return found == sizes_.end() || bytes <= found->second;
  }

 private:
  mutable std::mutex mutex_;
  halvo::UnorderedMap<const void*, size_t> sizes_;
};

DataSizes& data_sizes() {
  static tsu::Immortal<DataSizes> sizes;
  return *sizes;
}

/// Zeroed data of `bytes`, with its size recorded; null when memory runs out.
void* new_data(size_t bytes) {
  void* data = halvo_new_nothrow(bytes);
  if (!data) return nullptr;
  if (!data_sizes().add(data, bytes)) {
    halvo_delete(data);
    return nullptr;
  }
  std::memset(data, 0, bytes);
  return data;
}

void delete_data(void* data) {
  if (!data) return;
  data_sizes().remove(data);
  halvo_delete(data);
}

/// Whether the bounds of `psa` name elements that it has no data for, as a caller's descriptor may: no data at all, or
/// more than the block that was made for it.
bool lacks_data(const SAFEARRAY* psa) {
  uint64_t count;
  if (!psa->pvData) return psa->cbElements != 0 && (!count_elements(psa, count) || count != 0);
  size_t bytes;
  return data_size(psa, bytes) && !data_sizes().holds(psa->pvData, bytes);
}

/// New zeroed data for the bounds of `psa`, or null with `bytes` 0 when there are no elements.
HRESULT allocate_data(const SAFEARRAY* psa, void** data, size_t& bytes) {
  *data = nullptr;
  if (!data_size(psa, bytes)) return E_OUTOFMEMORY;
  if (bytes == 0) return S_OK;
  *data = new_data(bytes);
  return *data ? S_OK : E_OUTOFMEMORY;
}

/// Copies every element of `source` into `data`, which is zero; on failure `data` is left zero.
HRESULT copy_elements(SAFEARRAY* source, SAFEARRAY* owner, void* data, size_t bytes) {
  if (bytes == 0) return S_OK;
  const uint64_t count = bytes / source->cbElements;
  const auto* from = static_cast<const char*>(source->pvData);
  auto* to = static_cast<char*>(data);
  for (uint64_t i = 0; i < count; ++i) {
    const HRESULT result = copy_element(source, from + i * source->cbElements, to + i * source->cbElements);
    if (failed(result)) {
      clear_elements(owner, to, i + 1);
      return result;
    }
  }
  return S_OK;
}

SAFEARRAY* create(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds, IRecordInfo* record) {
  if (!bounds) return nullptr;
  SAFEARRAY* psa = nullptr;
  if (failed(allocate_descriptor(dims, &psa))) return nullptr;
  // The caller's bounds run from dimension 1; the descriptor keeps them from the last.
  for (UINT i = 0; i < dims; ++i) psa->rgsabound[dims - 1 - i] = bounds[i];
  if (failed(set_element_type(psa, vt, record)) || failed(SafeArrayAllocData(psa))) {
    free_descriptor(psa);
    return nullptr;
  }
  return psa;
}

}  // namespace

bool ole::lays_out(const SAFEARRAY* psa, VARTYPE vt) {
  const USHORT kind = psa->fFeatures & kElementKinds;
  const bool typed = psa->fFeatures & FADF_HAVEVARTYPE;
  if (psa->cbElements == 0 || (kind & (kind - 1)) != 0) return false;
  if (kind == FADF_RECORD) {
    IRecordInfo* record = header_of(psa).record;
    ULONG size = 0;
    return !(psa->fFeatures & FADF_HAVEIID) && (!typed || header_of(psa).vartype == VT_RECORD) && record &&
           succeeded(record->GetSize(&size)) && size == psa->cbElements;
  }
  if (typed) {
    const auto stored = static_cast<VARTYPE>(header_of(psa).vartype);
    return element_kind(stored) == kind && element_size(stored) == psa->cbElements;
  }
  if (kind == FADF_VARIANT) return psa->cbElements == sizeof(VARIANT);
  if (kind != 0) return psa->cbElements == sizeof(void*);
  return element_size(vt) == 0 || element_size(vt) == psa->cbElements;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) noexcept {
  return vt == VT_RECORD ? nullptr : create(vt, dims, bounds, nullptr);
}

SAFEARRAY* SafeArrayCreateEx(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds, void* extra) noexcept {
  return create(vt, dims, bounds, vt == VT_RECORD ? static_cast<IRecordInfo*>(extra) : nullptr);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lower, ULONG count) noexcept {
  const SAFEARRAYBOUND bound{count, lower};
  return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayAllocDescriptor(UINT dims, SAFEARRAY** out) noexcept { return allocate_descriptor(dims, out); }

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT dims, SAFEARRAY** out) noexcept {
  const HRESULT result = allocate_descriptor(dims, out);
  if (failed(result) || vt == VT_RECORD) return result;
  if (const HRESULT typed = set_element_type(*out, vt, nullptr); failed(typed)) {
    free_descriptor(std::exchange(*out, nullptr));
    return typed;
  }
  return S_OK;
}

HRESULT SafeArrayAllocData(SAFEARRAY* psa) noexcept {
  if (!psa || psa->cbElements == 0) return E_INVALIDARG;
  size_t bytes;
  return allocate_data(psa, &psa->pvData, bytes);
}

HRESULT SafeArrayDestroyData(SAFEARRAY* psa) noexcept {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  if (psa->pvData) {
    if (!ole::lays_out(psa) || lacks_data(psa)) return E_INVALIDARG;
    uint64_t count;
    if (count_elements(psa, count)) clear_elements(psa, static_cast<char*>(psa->pvData), count);
    if (!(psa->fFeatures & kOwnedElsewhere)) delete_data(std::exchange(psa->pvData, nullptr));
  }
  return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa) noexcept {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
  free_descriptor(psa);
  return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) noexcept {
  if (!psa) return S_OK;
  const HRESULT result = SafeArrayDestroyData(psa);
  return failed(result) ? result : SafeArrayDestroyDescriptor(psa);
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!psa) return S_OK;
  if (!ole::lays_out(psa) || lacks_data(psa)) return E_INVALIDARG;
  // A caller's array may hold arrays to any depth, which a copy would follow until the stack ran out.
  const CopyNesting nesting;
  if (CopyNesting::tooDeep()) return E_INVALIDARG;
  SAFEARRAY* copy;
  if (const HRESULT result = allocate_descriptor(psa->cDims, &copy); failed(result)) return result;
  std::memcpy(copy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
  copy->fFeatures = psa->fFeatures & ~kOwnedElsewhere;
  copy->cbElements = psa->cbElements;
  if (psa->fFeatures & FADF_HAVEIID) header_of(copy) = header_of(psa);
  if (IRecordInfo* record = record_of(psa)) {
    record->AddRef();
    header_of(copy).record = record;
  }
  if (psa->fFeatures & FADF_HAVEVARTYPE) header_of(copy).vartype = header_of(psa).vartype;
  size_t bytes;
  HRESULT result = allocate_data(copy, &copy->pvData, bytes);
  if (succeeded(result)) result = copy_elements(psa, copy, copy->pvData, bytes);
  if (failed(result)) {
    delete_data(copy->pvData);
    free_descriptor(copy);
    return result;
  }
  *out = copy;
  return S_OK;
}

HRESULT SafeArrayCopyData(SAFEARRAY* source, SAFEARRAY* target) noexcept {
  if (!source || !target || source->cDims != target->cDims || source->cbElements != target->cbElements ||
      (source->fFeatures & kElementKinds) != (target->fFeatures & kElementKinds) ||
      !std::equal(source->rgsabound, source->rgsabound + source->cDims, target->rgsabound,
                  [](const SAFEARRAYBOUND& a, const SAFEARRAYBOUND& b) { return a.cElements == b.cElements; }) ||
      !ole::lays_out(source) || !ole::lays_out(target) || lacks_data(source) || lacks_data(target)) {
    return E_INVALIDARG;
  }
  if (source == target) return S_OK;
  if (target->cLocks) return DISP_E_ARRAYISLOCKED;
  // Copied aside first, so that a failure leaves the target as it was.
  void* data;
  size_t bytes;
  HRESULT result = allocate_data(target, &data, bytes);
  if (succeeded(result)) result = copy_elements(source, target, data, bytes);
  if (failed(result)) {
    delete_data(data);
    return result;
  }
  clear_elements(target, static_cast<char*>(target->pvData), bytes / target->cbElements);
  if (bytes) std::memcpy(target->pvData, data, bytes);
  delete_data(data);
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, const SAFEARRAYBOUND* bound) noexcept {
  if (!psa || !bound || !ole::lays_out(psa)) return E_INVALIDARG;
  if (psa->cLocks || (psa->fFeatures & (FADF_FIXEDSIZE | kOwnedElsewhere))) return DISP_E_ARRAYISLOCKED;
  // The last dimension runs slowest, so its elements are whole blocks at the end of the data.
  size_t oldBytes;
  size_t newBytes;
  if (!data_size(psa, oldBytes) || lacks_data(psa)) return E_INVALIDARG;
  const SAFEARRAYBOUND saved = psa->rgsabound[0];
  psa->rgsabound[0] = *bound;
  const bool fits = data_size(psa, newBytes);
  psa->rgsabound[0] = saved;
  if (!fits) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (newBytes) {
    data = new_data(newBytes);
    if (!data) return E_OUTOFMEMORY;
  }
  const size_t kept = std::min(oldBytes, newBytes);
  if (kept) std::memcpy(data, psa->pvData, kept);
  if (oldBytes > kept) {
    clear_elements(psa, static_cast<char*>(psa->pvData) + kept, (oldBytes - kept) / psa->cbElements);
  }
  delete_data(psa->pvData);
  psa->pvData = data;
  psa->rgsabound[0] = *bound;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) noexcept { return psa ? psa->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* psa) noexcept { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* out) noexcept {
  if (!psa || !out) return E_INVALIDARG;
  if (dim == 0 || dim > psa->cDims) return DISP_E_BADINDEX;
  *out = bound_of(psa, dim).lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* out) noexcept {
  if (!psa || !out) return E_INVALIDARG;
  if (dim == 0 || dim > psa->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = bound_of(psa, dim);
  // Wraps as the 32-bit bound does: a dimension of 0 elements from 0 has the upper bound -1.
  *out = static_cast<LONG>(static_cast<uint32_t>(bound.lLbound) + bound.cElements - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* out) noexcept {
  if (!psa || !out) return E_INVALIDARG;
  if (psa->fFeatures & FADF_RECORD) {
    *out = VT_RECORD;
  } else if (psa->fFeatures & FADF_HAVEVARTYPE) {
    *out = static_cast<VARTYPE>(header_of(psa).vartype);
  } else if (psa->fFeatures & FADF_BSTR) {
    *out = VT_BSTR;
  } else if (psa->fFeatures & FADF_UNKNOWN) {
    *out = VT_UNKNOWN;
  } else if (psa->fFeatures & FADF_DISPATCH) {
    *out = VT_DISPATCH;
  } else if (psa->fFeatures & FADF_VARIANT) {
    *out = VT_VARIANT;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT SafeArrayGetRecordInfo(SAFEARRAY* psa, IRecordInfo** out) noexcept {
  if (!psa || !out || !(psa->fFeatures & FADF_RECORD)) return E_INVALIDARG;
  *out = record_of(psa);
  if (*out) (*out)->AddRef();
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) noexcept {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) noexcept {
  if (!psa) return E_INVALIDARG;
  if (psa->cLocks == 0) return E_UNEXPECTED;
  --psa->cLocks;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) noexcept {
  if (!psa || !data) return E_INVALIDARG;
  const HRESULT result = SafeArrayLock(psa);
  *data = succeeded(result) ? psa->pvData : nullptr;
  return result;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) noexcept { return SafeArrayUnlock(psa); }

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** out) noexcept {
  if (!psa || !indices || !out) return E_INVALIDARG;
  *out = nullptr;
  // Bounds whose size overflows name no data, and an offset in them would wrap.
  size_t bytes;
  if (!data_size(psa, bytes)) return E_OUTOFMEMORY;
  uint64_t offset = 0;
  uint64_t stride = 1;
  for (UINT dim = 1; dim <= psa->cDims; ++dim) {
    const SAFEARRAYBOUND& bound = bound_of(psa, dim);
    const int64_t at = int64_t{indices[dim - 1]} - bound.lLbound;
    if (at < 0 || at >= int64_t{bound.cElements}) return DISP_E_BADINDEX;
    offset += static_cast<uint64_t>(at) * stride;
    stride *= bound.cElements;
  }
  // An index within the bounds names an element, which a descriptor without data lacks.
  if (!psa->pvData || !data_sizes().holds(psa->pvData, bytes)) return E_INVALIDARG;
  *out = static_cast<char*>(psa->pvData) + offset * psa->cbElements;
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out) noexcept {
  if (!out) return E_INVALIDARG;
  void* element;
  if (const HRESULT result = SafeArrayPtrOfIndex(psa, indices, &element); failed(result)) return result;
  if (!ole::lays_out(psa)) return E_INVALIDARG;
  if (IRecordInfo* record = record_of(psa)) record->RecordInit(out);
  return copy_element(psa, element, out);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* value) noexcept {
  void* element;
  if (const HRESULT result = SafeArrayPtrOfIndex(psa, indices, &element); failed(result)) return result;
  if (!ole::lays_out(psa)) return E_INVALIDARG;
  const USHORT kind = psa->fFeatures & kElementKinds;
  if (kind & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) {
    // These hold the pointer given, not a pointer to it.
    if (!value && !(kind & FADF_BSTR)) {
      clear_elements(psa, static_cast<char*>(element), 1);
      return S_OK;
    }
    void* copy;
    if (const HRESULT result = copy_element(psa, &value, &copy); failed(result)) return result;
    clear_elements(psa, static_cast<char*>(element), 1);
    std::memcpy(element, &copy, sizeof copy);
    return S_OK;
  }
  if (!value) return E_INVALIDARG;
  if (kind & FADF_VARIANT) {
    VARIANT copy;
    if (const HRESULT result = copy_element(psa, value, &copy); failed(result)) return result;
    clear_elements(psa, static_cast<char*>(element), 1);
    std::memcpy(element, &copy, sizeof copy);
    return S_OK;
  }
  if (kind & FADF_RECORD) {
    IRecordInfo* record = record_of(psa);
    return record ? record->RecordCopy(value, element) : E_INVALIDARG;
  }
  std::memmove(element, value, psa->cbElements);
  return S_OK;
}

}  // namespace vorn
