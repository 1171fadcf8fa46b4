/*
 * Checks the SAFEARRAY functions from creation to release: layout, element access, copying,
 * resizing, locking and refusal of descriptors that don't fit their data. Arrays come from make()
 * or from a bare descriptor, and an Array pointer destroys them at the end of scope and expects
 * that to succeed. A test that alters a descriptor it holds that way must therefore put it back
 * into a state that can be destroyed. The later tests raise bounds, change features or take data
 * away, then expect an error code, cleared out parameters and, in some, no allocation at all.
 */
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/record_info.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>

#include "support/allocation_watch.h"

namespace vorn {
namespace {

// Destruction is itself an expectation: an array still locked, or with a descriptor that
// SafeArrayDestroy refuses, fails the test that owns it. unique_ptr doesn't call the deleter for
// null, so a refused creation adds no second failure.
struct ArrayDeleter {
  void operator()(SAFEARRAY* psa) const { EXPECT_EQ(SafeArrayDestroy(psa), S_OK); }
};
using Array = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

// Bounds are given as {count, lower bound} with the first dimension first. A refused creation
// comes back as a null pointer, so callers that go on to use the array depend on it having
// succeeded.
Array make(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds) {
  return Array(SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.data()));
}

TEST(SafeArray, KeepsItsBoundsInReverseAndItsTypeBeforeTheDescriptor) {
  Array a = make(VT_I4, {{3, 0}, {2, 1}});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->cDims, 2);
  EXPECT_EQ(a->cbElements, 4u);
  EXPECT_EQ(a->fFeatures, FADF_HAVEVARTYPE);
  EXPECT_EQ(a->rgsabound[0].cElements, 2u);  // the last dimension first
  EXPECT_EQ(a->rgsabound[0].lLbound, 1);
  EXPECT_EQ(a->rgsabound[1].cElements, 3u);
  uint32_t stored;
  // The element type takes the four bytes right before the descriptor. They are copied out rather
  // than read through a cast pointer, which keeps clear of aliasing rules.
  std::memcpy(&stored, reinterpret_cast<const char*>(a.get()) - 4, 4);
  EXPECT_EQ(stored, VT_I4);
  LONG low, high;
  // Dimensions are numbered from 1 in the caller's order, unlike the reversed rgsabound. Dimension
  // 2 is {2, 1}: it starts at 1 and ends at 1 + 2 - 1 = 2. Numbers 0 and 3 lie just outside the
  // two dimensions.
  EXPECT_EQ(SafeArrayGetLBound(a.get(), 2, &low), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(a.get(), 2, &high), S_OK);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 2);
  EXPECT_EQ(SafeArrayGetUBound(a.get(), 3, &high), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetLBound(a.get(), 0, &low), DISP_E_BADINDEX);
}

TEST(SafeArray, RunsThroughTheFirstDimensionFastest) {
  Array a = make(VT_I4, {{3, 0}, {2, 1}});
  for (LONG j = 1; j <= 2; ++j) {
    for (LONG i = 0; i < 3; ++i) {
      LONG at[] = {i, j};
      // The value spells out its own indices, so the order in memory can be read off directly: 21
      // belongs to i = 1, j = 2.
      LONG value = 10 * j + i;
      ASSERT_EQ(SafeArrayPutElement(a.get(), at, &value), S_OK);
    }
  }
  const auto* data = static_cast<const LONG*>(a->pvData);
  // Element (i, j) lies at position i + 3 * (j - 1), because the first dimension has three
  // elements and the second starts at 1. So (0, 2) is at position 3, where 20 stands.
  EXPECT_EQ(std::vector<LONG>(data, data + 6), (std::vector<LONG>{10, 11, 12, 20, 21, 22}));
  // The first dimension runs from 0 to 2, so 3 is one past its end. Further down, 0 is one below
  // the second dimension's lower bound of 1.
  LONG outside[] = {3, 1};
  LONG value;
  EXPECT_EQ(SafeArrayGetElement(a.get(), outside, &value), DISP_E_BADINDEX);
  LONG below[] = {0, 0};
  EXPECT_EQ(SafeArrayPutElement(a.get(), below, &value), DISP_E_BADINDEX);
}

TEST(SafeArray, RefusesTypesAndSizesThatNoArrayHolds) {
  const SAFEARRAYBOUND one{1, 0};
  for (const VARTYPE vt : std::initializer_list<VARTYPE>{VT_EMPTY, VT_NULL, VT_RECORD, VT_HRESULT, VT_VOID, VARTYPE(15),
                                                         VARTYPE(VT_I4 | VT_BYREF)}) {
    EXPECT_EQ(SafeArrayCreate(vt, 1, &one), nullptr) << vt;
  }
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, &one), nullptr);
  // Three such dimensions overflow a 64-bit count even before the element size is multiplied in.
  const SAFEARRAYBOUND huge[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_VARIANT, 3, huge), nullptr);
  // Only the first two bounds are used here. Their product, 2^64 - 2^33 + 1, still fits 64 bits,
  // so no multiplication overflows and the request has to fail for its sheer size.
  EXPECT_EQ(SafeArrayCreate(VT_I1, 2, huge), nullptr);  // would need 16 EiB
}

TEST(SafeArray, OwnsItsStringsAndCopiesThemDeeply) {
  Array a = make(VT_BSTR, {{2, 0}});
  EXPECT_EQ(a->fFeatures, FADF_BSTR | FADF_HAVEVARTYPE);
  LONG at[] = {1};
  BSTR text = SysAllocString(u"text");
  // A string is passed as the BSTR itself, not as a pointer to it, unlike the LONG values above,
  // which are passed by address.
  ASSERT_EQ(SafeArrayPutElement(a.get(), at, text), S_OK);
  SysFreeString(text);  // the array keeps its own copy
  SAFEARRAY* copied = nullptr;
  ASSERT_EQ(SafeArrayCopy(a.get(), &copied), S_OK);
  Array copy(copied);
  BSTR read = nullptr;
  // Reading a string hands out a new one that the caller must free. The copy keeps its own and
  // frees it when it is destroyed.
  ASSERT_EQ(SafeArrayGetElement(copy.get(), at, &read), S_OK);
  EXPECT_EQ(bstr_view(read), u"text");
  EXPECT_NE(read, static_cast<BSTR*>(a->pvData)[1]);
  EXPECT_NE(static_cast<BSTR*>(copy->pvData)[1], static_cast<BSTR*>(a->pvData)[1]);
  SysFreeString(read);
  VARTYPE vt;
  EXPECT_EQ(SafeArrayGetVartype(copy.get(), &vt), S_OK);
  EXPECT_EQ(vt, VT_BSTR);
}

TEST(SafeArray, HoldsVariantsAndDecimalsWhole) {
  Array variants = make(VT_VARIANT, {{1, 0}});
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(u"inside");
  LONG at[] = {0};
  ASSERT_EQ(SafeArrayPutElement(variants.get(), at, &v), S_OK);
  // This frees the source string, so the text read back below can only come from the array's own
  // copy.
  VariantClear(&v);
  VARIANT out;
  out.vt = VT_VARIANT;  // what is there before is not freed
  ASSERT_EQ(SafeArrayGetElement(variants.get(), at, &out), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
  EXPECT_EQ(bstr_view(out.bstrVal), u"inside");
  VariantClear(&out);

  Array decimals = make(VT_DECIMAL, {{1, 0}});
  // 125 with a scale of 1 and the negative sign, that is -12.5. The comparison below covers the
  // whole structure, so scale, sign and the reserved field must survive as well as the digits.
  DECIMAL d{0, 1, DECIMAL_NEG, 0, 125, 0};
  ASSERT_EQ(SafeArrayPutElement(decimals.get(), at, &d), S_OK);
  DECIMAL back{};
  ASSERT_EQ(SafeArrayGetElement(decimals.get(), at, &back), S_OK);
  EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0);
}

TEST(SafeArray, RedimKeepsTheElementsOfTheLastDimensionThatRemain) {
  // The first dimension has a single element, so the last one alone selects the string: "a", "b"
  // and "c" for j = 0, 1 and 2.
  Array a = make(VT_BSTR, {{1, 0}, {3, 0}});
  for (LONG j = 0; j < 3; ++j) {
    LONG at[] = {0, j};
    const char16_t text[] = {char16_t(u'a' + j), 0};
    BSTR s = SysAllocString(text);
    SafeArrayPutElement(a.get(), at, s);
    SysFreeString(s);
  }
  // Elements keep their position, not their index. With a lower bound of 5, indices 5 and 6 reach
  // positions 0 and 1, so index 6 finds "b", while "c" at position 2 is dropped.
  SAFEARRAYBOUND shorter{2, 5};
  ASSERT_EQ(SafeArrayRedim(a.get(), &shorter), S_OK);
  LONG last[] = {0, 6};
  BSTR s = nullptr;
  ASSERT_EQ(SafeArrayGetElement(a.get(), last, &s), S_OK);
  EXPECT_EQ(bstr_view(s), u"b");
  SysFreeString(s);
  SAFEARRAYBOUND longer{4, 0};
  ASSERT_EQ(SafeArrayRedim(a.get(), &longer), S_OK);
  // Growing from two elements to four adds positions 2 and 3, which start out as null strings. The
  // variable still holds the pointer freed above, so the null must have been written by the call.
  LONG added[] = {0, 3};
  ASSERT_EQ(SafeArrayGetElement(a.get(), added, &s), S_OK);
  EXPECT_EQ(s, nullptr);
}

TEST(SafeArray, ALockedArrayStays) {
  Array a = make(VT_I4, {{2, 0}});
  void* data;
  ASSERT_EQ(SafeArrayAccessData(a.get(), &data), S_OK);
  EXPECT_EQ(data, a->pvData);
  // The refusal must leave the array whole, since it is unlocked below and then destroyed by its
  // owner.
  EXPECT_EQ(SafeArrayDestroy(a.get()), DISP_E_ARRAYISLOCKED);
  SAFEARRAYBOUND bound{1, 0};
  EXPECT_EQ(SafeArrayRedim(a.get(), &bound), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayUnaccessData(a.get()), S_OK);
  // SafeArrayUnaccessData has already taken back the lock from SafeArrayAccessData. The count is
  // zero again, and one more unlock has nothing to undo.
  EXPECT_EQ(SafeArrayUnlock(a.get()), E_UNEXPECTED);
}

TEST(SafeArray, FreedInPlaceUnlessLocked) {
  SAFEARRAYBOUND bound{2, 0};
  // Held by a raw pointer because free_in_place sets the pointer to null on success. An Array
  // would try to destroy it a second time.
  SAFEARRAY* psa = SafeArrayCreate(VT_BSTR, 1, &bound);
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  VARIANT v;
  v.vt = VT_ARRAY | VT_BSTR;
  v.parray = psa;
  EXPECT_EQ(free_in_place(v), DISP_E_ARRAYISLOCKED);
  // A refused release changes neither the variant's type nor the pointer, so the caller still owns
  // the array and can try again after unlocking it.
  EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
  EXPECT_EQ(free_in_place(psa), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(psa, v.parray);
  ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
  EXPECT_EQ(free_in_place(psa), S_OK);
  EXPECT_EQ(psa, nullptr);
  // Null counts as already freed, so releasing the same variable twice succeeds.
  EXPECT_EQ(free_in_place(psa), S_OK);

  // The variant still names the array that was freed through the other pointer, so it needs a new
  // one before it is released. Its type is unchanged from above.
  v.parray = SafeArrayCreate(VT_BSTR, 1, &bound);
  EXPECT_EQ(free_in_place(v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(SafeArray, CopyDataNeedsTheSameShape) {
  Array from = make(VT_I4, {{2, 0}});
  Array same = make(VT_I4, {{2, 0}});
  Array shifted = make(VT_I4, {{2, 1}});
  Array other = make(VT_I4, {{3, 0}});
  static_cast<LONG*>(from->pvData)[1] = 7;
  EXPECT_EQ(SafeArrayCopyData(from.get(), same.get()), S_OK);
  EXPECT_EQ(static_cast<LONG*>(same->pvData)[1], 7);
  // Only the element counts have to agree. The target keeps its own lower bound, so the value at
  // index 1 in the source is at index 2 here.
  EXPECT_EQ(SafeArrayCopyData(from.get(), shifted.get()), S_OK);
  EXPECT_EQ(shifted->rgsabound[0].lLbound, 1);
  EXPECT_EQ(SafeArrayCopyData(from.get(), other.get()), E_INVALIDARG);
}

/// Every call that would read, copy or move the elements of `psa`, whose bounds ask for data that it lacks, refuses it.
void expect_elements_refused(SAFEARRAY* psa, VARTYPE vt, const LONG* at) {
  SAFEARRAY* copy = nullptr;
  EXPECT_EQ(SafeArrayCopy(psa, &copy), E_INVALIDARG);
  EXPECT_EQ(copy, nullptr);
  const SAFEARRAYBOUND fewer{1, 0};
  EXPECT_EQ(SafeArrayRedim(psa, &fewer), E_INVALIDARG);
  void* place = nullptr;
  EXPECT_EQ(SafeArrayPtrOfIndex(psa, at, &place), E_INVALIDARG);
  // Has room for a whole VARIANT, larger than the elements used with this helper, so a call that
  // wrongly wrote an element wouldn't run over the buffer.
  char element[sizeof(VARIANT)] = {};
  EXPECT_EQ(SafeArrayGetElement(psa, at, element), E_INVALIDARG);
  EXPECT_EQ(SafeArrayPutElement(psa, at, nullptr), E_INVALIDARG);
  // Only borrows the array and so is never cleared. The caller keeps ownership and can repair the
  // descriptor afterwards.
  VARIANT v;
  v.vt = VT_ARRAY | vt;
  v.parray = psa;
  VARIANT target;
  VariantInit(&target);
  EXPECT_EQ(VariantCopy(&target, &v), E_INVALIDARG);
  EXPECT_EQ(target.vt, VT_EMPTY);
}

TEST(SafeArray, ElementsWithoutDataAreRefusedWhereverTheyWouldBeRead) {
  SAFEARRAY* raw = nullptr;
  // Allocates the descriptor and its type but no data, so pvData stays null while the bounds below
  // ask for 2 * 3 = 6 strings.
  ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_BSTR, 2, &raw), S_OK);
  const Array bare(raw);
  bare->rgsabound[0] = {2, 0};
  bare->rgsabound[1] = {3, 1};
  const Array full = make(VT_BSTR, {{3, 1}, {2, 0}});
  // Starts out as a valid pointer so that the null expected after the failed copy must come from
  // the call.
  SAFEARRAY* copy = full.get();
  EXPECT_EQ(SafeArrayCopy(bare.get(), &copy), E_INVALIDARG);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(SafeArrayCopyData(bare.get(), full.get()), E_INVALIDARG);
  EXPECT_EQ(SafeArrayCopyData(full.get(), bare.get()), E_INVALIDARG);
  // Within the bounds: the first dimension runs from 1 to 3 and the second from 0 to 1. The
  // refusals are therefore due to the missing data and not to the index.
  const LONG at[] = {1, 0};
  expect_elements_refused(bare.get(), VT_BSTR, at);
  // Without elements there is nothing to read, so no data is needed.
  bare->rgsabound[0].cElements = 0;
  ASSERT_EQ(SafeArrayCopy(bare.get(), &copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

/// Records of a fixed size, which only counts its references and clears nothing.
class SizedRecords final : public Implements<SizedRecords, IRecordInfo> {
 public:
  explicit SizedRecords(ULONG size) : size_(size) {}
  using Implements::refcount;

  HRESULT RecordInit(void* record) override { return std::memset(record, 0, size_), S_OK; }
  HRESULT RecordClear(void*) override { return S_OK; }
  HRESULT RecordCopy(void* source, void* target) override { return std::memcpy(target, source, size_), S_OK; }
  HRESULT GetGuid(GUID*) override { return E_NOTIMPL; }
  HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetSize(ULONG* out) override { return *out = size_, S_OK; }
  HRESULT GetTypeInfo(ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetField(void*, LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetFieldNoCopy(void*, LPCOLESTR, VARIANT*, void**) override { return E_NOTIMPL; }
  HRESULT PutField(ULONG, void*, LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT PutFieldNoCopy(ULONG, void*, LPCOLESTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetFieldNames(ULONG*, BSTR*) override { return E_NOTIMPL; }
  // Only the same object matches; two descriptions of equal size count as different types.
  bool IsMatchingType(IRecordInfo* other) override { return other == this; }
  void* RecordCreate() override { return nullptr; }
  HRESULT RecordCreateCopy(void*, void**) override { return E_NOTIMPL; }
  HRESULT RecordDestroy(void*) override { return E_NOTIMPL; }

 private:
  ULONG size_;
};

TEST(SafeArray, ADescriptorWhoseFeaturesBelieItsElementsIsRefusedBeforeAnythingIsAllocated) {
  // Each array is made of `made` elements, four of them, every byte 0x41; then its features and element size are
  // changed, and every operation that reads, copies or frees its elements must refuse it as it stands.
  const auto records = vorn::make<SizedRecords>(ULONG{8});
  const struct Case {
    VARTYPE made;
    USHORT features;  // added
    USHORT without;   // taken away
    ULONG size;       // 0: as made
  } kCases[] = {
      {VT_I4, FADF_BSTR, 0, 0},                 // numbers as strings
      {VT_I4, FADF_UNKNOWN, 0, 0},              // numbers as objects
      {VT_I4, FADF_VARIANT, 0, 0},              // 16 bytes read as VARIANTs of 24
      {VT_I4, FADF_BSTR, FADF_HAVEVARTYPE, 0},  // 4-byte pointers
      {VT_I4, FADF_VARIANT, FADF_HAVEVARTYPE, 0},
      {VT_I4, 0, 0, 0xFFFFFFFF},  // elements of 4 GiB
      {VT_I4, 0, 0, 64},
      {VT_BSTR, FADF_VARIANT, 0, 0},  // two kinds
      {VT_BSTR, 0, FADF_BSTR, 0},     // a stored type of another kind: strings copied as bytes
      {VT_VARIANT, 0, FADF_VARIANT, 0},
      {VT_I8, FADF_RECORD, FADF_HAVEVARTYPE, 4},  // records of 8 bytes in elements of 4
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.made << " +" << c.features << " -" << c.without << " " << c.size);
    Array a = make(c.made, {{4, 0}});
    std::memset(a->pvData, 0x41, 4 * a->cbElements);
    // Keeps the original features and element size, which are put back before the array is
    // destroyed.
    const SAFEARRAY made = *a;
    a->fFeatures = (a->fFeatures | c.features) & ~c.without;
    // With a size of 64, four elements would claim 256 bytes where four VT_I4 elements have only
    // 16.
    if (c.size) a->cbElements = c.size;
    // The record description's slot lies two pointers before the descriptor. It is filled here
    // without taking a reference, so it must be null again before the array goes, or a reference
    // that was never counted could be released.
    if (c.features & FADF_RECORD) reinterpret_cast<IRecordInfo**>(a.get())[-2] = records.get();
    {
      const test::AllocationWatch watch;
      SAFEARRAY* copy = a.get();
      EXPECT_EQ(SafeArrayCopy(a.get(), &copy), E_INVALIDARG);
      EXPECT_EQ(copy, nullptr);
      VARIANT v;
      v.vt = VT_ARRAY | c.made;
      v.parray = a.get();
      VARIANT target;
      VariantInit(&target);
      EXPECT_EQ(VariantCopy(&target, &v), E_INVALIDARG);
      EXPECT_EQ(target.vt, VT_EMPTY);
      // Checked before the remaining calls, so it covers just the two copies: both must be refused
      // before they reserve anything.
      EXPECT_EQ(watch.allocations(), 0u);
      const LONG at[] = {3};
      char element[sizeof(VARIANT)] = {};
      EXPECT_EQ(SafeArrayGetElement(a.get(), at, element), E_INVALIDARG);
      EXPECT_EQ(SafeArrayPutElement(a.get(), at, element), E_INVALIDARG);
      // Freeing has to be refused too: clearing 0x41 bytes as strings or variants would follow
      // them as pointers. The variant keeps its array, which still belongs to `a`.
      EXPECT_EQ(VariantClear(&v), E_INVALIDARG);
      EXPECT_EQ(v.parray, a.get());
    }
    const Array same = make(c.made, {{4, 0}});
    // The altered array is tried as source and as target, because a copy also has to release what
    // the target held.
    EXPECT_EQ(SafeArrayCopyData(a.get(), same.get()), E_INVALIDARG);
    EXPECT_EQ(SafeArrayCopyData(same.get(), a.get()), E_INVALIDARG);
    a->fFeatures = made.fFeatures;
    a->cbElements = made.cbElements;
    if (c.features & FADF_RECORD) reinterpret_cast<IRecordInfo**>(a.get())[-2] = nullptr;
    EXPECT_EQ(std::string(static_cast<const char*>(a->pvData), 4 * a->cbElements), std::string(4 * a->cbElements, 'A'));
    std::memset(a->pvData, 0, 4 * a->cbElements);  // they point nowhere
  }
  EXPECT_EQ(records->refcount(), 1);
}

TEST(SafeArray, ADescriptorWithoutTypeCopiesIntoAVariantOnlyWithTheElementsOfItsType) {
  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayAllocDescriptor(1, &raw), S_OK);
  const Array bare(raw);
  LONG data[4] = {1, 2, 3, 4};
  bare->rgsabound[0] = {4, 0};
  // The data is on the stack, which FADF_STATIC below tells the library. The pointer is taken out
  // again at the end, before the descriptor is destroyed.
  bare->pvData = data;
  bare->fFeatures = FADF_STATIC;
  VARIANT v;
  VARIANT copy;
  VariantInit(&copy);
  // Each size contradicts the type that the variant names: VT_I4 takes 4 bytes, VT_VARIANT 24 and
  // VT_I8 8. The descriptor stores no type of its own, so the variant's is the only one to check
  // against.
  for (const auto& [vt, size] : {std::pair<VARTYPE, ULONG>{VT_I4, 0xFFFFFFFF}, {VT_VARIANT, 16}, {VT_I8, 4}}) {
    bare->cbElements = size;
    v.vt = VT_ARRAY | vt;
    v.parray = bare.get();
    const test::AllocationWatch watch;
    EXPECT_EQ(VariantCopy(&copy, &v), E_INVALIDARG) << vt;
    EXPECT_EQ(watch.allocations(), 0u);
  }
  bare->cbElements = 4;
  v.vt = VT_ARRAY | VT_I4;
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  EXPECT_EQ(static_cast<const LONG*>(copy.parray->pvData)[3], 4);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  bare->pvData = nullptr;
}

TEST(SafeArray, ACopyReadsOnlyTheHeaderBytesThatTheFeaturesName) {
  // A caller's descriptor whose features name neither a record nor an element type: what lies before it is not its.
  const auto records = vorn::make<SizedRecords>(ULONG{4});
  struct Framed {
    IRecordInfo* record;
    uint32_t reserved;
    uint32_t vartype;
    SAFEARRAY descriptor;
  };
  // Puts `record` 16 bytes and `vartype` 4 bytes before the descriptor, where the library keeps
  // its own header. Were the layout to shift, the test would no longer plant its values where they
  // could be misread.
  static_assert(offsetof(Framed, descriptor) == 16);
  LONG data[2] = {5, 6};
  // One dimension of two 4-byte elements with no features set. If VT_BSTR before it were believed,
  // the numbers 5 and 6 would be copied as string pointers.
  Framed framed{records.get(), 0, VT_BSTR, {1, 0, 4, 0, data, {{2, 0}}}};
  SAFEARRAY* copied = nullptr;
  ASSERT_EQ(SafeArrayCopy(&framed.descriptor, &copied), S_OK);
  const Array copy(copied);
  EXPECT_EQ(records->refcount(), 1);
  VARTYPE vt;
  EXPECT_EQ(SafeArrayGetVartype(copy.get(), &vt), E_INVALIDARG);
  IRecordInfo* record = nullptr;
  EXPECT_EQ(SafeArrayGetRecordInfo(copy.get(), &record), E_INVALIDARG);
  EXPECT_EQ(static_cast<const LONG*>(copy->pvData)[1], 6);

  // A record array copies its records and counts their description once more.
  framed.descriptor.fFeatures = FADF_RECORD;
  ASSERT_EQ(SafeArrayCopy(&framed.descriptor, &copied), S_OK);
  EXPECT_EQ(records->refcount(), 2);
  EXPECT_EQ(SafeArrayDestroy(copied), S_OK);
  EXPECT_EQ(records->refcount(), 1);
}

TEST(SafeArray, BoundsWhoseSizeOverflowsNameNoElement) {
  // (2^32 - 1)^2 elements fit 64 bits, their bytes don't: an offset into them would wrap to before the data.
  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_I4, 2, &raw), S_OK);
  const Array bare(raw);
  LONG data[4] = {};
  bare->rgsabound[0] = {0xFFFFFFFF, 0};
  bare->rgsabound[1] = {0xFFFFFFFF, 0};
  bare->pvData = data;
  bare->fFeatures |= FADF_STATIC;
  // The offset would be 2^30 * (2^32 - 1) * 4 = 2^64 - 2^32 bytes, which wraps to 4 GiB before the
  // data. Both indices are within their bounds, so only the check of the total size can stop it.
  const LONG at[] = {0, 0x40000000};
  LONG value = 0;
  void* element = data;
  EXPECT_EQ(SafeArrayPtrOfIndex(bare.get(), at, &element), E_OUTOFMEMORY);
  EXPECT_EQ(element, nullptr);
  EXPECT_EQ(SafeArrayGetElement(bare.get(), at, &value), E_OUTOFMEMORY);
  EXPECT_EQ(SafeArrayPutElement(bare.get(), at, &value), E_OUTOFMEMORY);
  SAFEARRAY* copy = nullptr;
  EXPECT_EQ(SafeArrayCopy(bare.get(), &copy), E_OUTOFMEMORY);
  // The data is a local array, so it is detached before the descriptor is destroyed.
  bare->pvData = nullptr;
}

TEST(SafeArray, BoundsOrElementsRaisedPastTheDataMadeForThemAreRefused) {
  // A string array of 2 whose bounds then claim 5, and a bare array of 4 single bytes whose elements then claim 8
  // bytes each: both ask for more than their data holds.
  const Array strings = make(VT_BSTR, {{2, 0}});
  const LONG first[] = {0};
  OwnedBstr text(SysAllocString(u"kept"));
  ASSERT_EQ(SafeArrayPutElement(strings.get(), first, text.get()), S_OK);
  SAFEARRAY* raw = nullptr;
  ASSERT_EQ(SafeArrayAllocDescriptor(1, &raw), S_OK);
  const Array bytes(raw);
  bytes->cbElements = 1;
  bytes->rgsabound[0] = {4, 0};
  ASSERT_EQ(SafeArrayAllocData(bytes.get()), S_OK);
  // Five strings would take 40 bytes where 16 were allocated. Index 0 is still a real element, so
  // a check of the index alone would let it through.
  strings->rgsabound[0].cElements = 5;
  expect_elements_refused(strings.get(), VT_BSTR, first);
  bytes->cbElements = 8;
  // VT_I8 agrees with the new element size of 8, which leaves the data size as the reason to
  // refuse: 4 * 8 = 32 bytes claimed, 4 allocated.
  expect_elements_refused(bytes.get(), VT_I8, first);
  for (SAFEARRAY* psa : {strings.get(), bytes.get()}) {
    EXPECT_EQ(SafeArrayDestroyData(psa), E_INVALIDARG);
    EXPECT_NE(psa->pvData, nullptr);
  }
  // Back within their data, both work again; fewer elements than the data holds are fine.
  strings->rgsabound[0].cElements = 1;
  BSTR element = nullptr;
  ASSERT_EQ(SafeArrayGetElement(strings.get(), first, &element), S_OK);
  EXPECT_EQ(std::u16string(element), u"kept");
  SysFreeString(element);
  bytes->cbElements = 1;
  bytes->rgsabound[0].cElements = 3;
  SAFEARRAY* copy = nullptr;
  ASSERT_EQ(SafeArrayCopy(bytes.get(), &copy), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
}

TEST(SafeArray, ArraysNestedTooDeepInTheirVariantsAreNotCopied) {
  // Each array holds the one before in its only element.
  const SAFEARRAYBOUND one{1, 0};
  VARIANT nest;
  VariantInit(&nest);
  const auto deepen = [&] {
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 1, &one);
    // Moves the variant's bits into the new array, which takes over ownership without a copy; a
    // copy would meet the nesting limit under test. `nest` then names the outer array and owns the
    // whole chain.
    static_cast<VARIANT*>(psa->pvData)[0] = nest;
    nest.vt = VT_ARRAY | VT_VARIANT;
    nest.parray = psa;
  };
  for (int i = 0; i < kMaxArrayNesting; ++i) deepen();
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &nest), S_OK);
  EXPECT_EQ(VariantClear(&copy), S_OK);
  // One level more than kMaxArrayNesting, the depth that was just copied successfully.
  deepen();
  EXPECT_EQ(VariantCopy(&copy, &nest), E_INVALIDARG);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  SAFEARRAY* copied = nullptr;
  EXPECT_EQ(SafeArrayCopy(nest.parray, &copied), E_INVALIDARG);
  EXPECT_EQ(copied, nullptr);
  // The count of copies under way came back down: the shallower nest copies again.
  SAFEARRAY* inner = static_cast<VARIANT*>(nest.parray->pvData)[0].parray;
  ASSERT_EQ(SafeArrayCopy(inner, &copied), S_OK);
  EXPECT_EQ(SafeArrayDestroy(copied), S_OK);
  // Freeing isn't held to the limit on copies: this clears a nest one level deeper than can be
  // copied.
  EXPECT_EQ(VariantClear(&nest), S_OK);
}

TEST(SafeArray, FailingEachAllocationOfACopyLeaksNothing) {
  Array a = make(VT_VARIANT, {{3, 0}});
  auto* items = static_cast<VARIANT*>(a->pvData);
  for (int i = 0; i < 3; ++i) {
    items[i].vt = VT_BSTR;
    items[i].bstrVal = SysAllocString(u"element");
  }
  // Fails a later allocation on each pass until a copy finishes without reaching the one that is
  // to fail. That way each allocation of the copy fails once, including those made when some
  // strings are already copied.
  for (uint64_t failAt = 0;; ++failAt) {
    test::AllocationWatch watch(failAt);
    SAFEARRAY* copy = nullptr;
    const HRESULT result = SafeArrayCopy(a.get(), &copy);
    if (!watch.hasFailed()) {
      ASSERT_EQ(result, S_OK);
      // Destroyed while the watch is still counting, so that the balance takes in these releases
      // as well.
      SafeArrayDestroy(copy);
      EXPECT_EQ(watch.balance(), 0);
      break;
    }
    EXPECT_EQ(result, E_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(watch.balance(), 0) << failAt;
  }
}

}  // namespace
}  // namespace vorn
