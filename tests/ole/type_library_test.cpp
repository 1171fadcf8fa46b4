/*
 * Builds type libraries in memory through the creating interfaces and checks what the reading
 * interfaces return for them. The fixture holds both views of one library, so a change made
 * through one is visible through the other. A type gets its functions or fields first, then names
 * by function index, and LayOut has to run before its sizes are checked. Further tests cover
 * cyclic and oversized types, lifetime, the standard library and reading while another thread adds
 * types.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/type_info.h>

namespace vorn {
namespace {

// The interfaces take non-const strings, so the literal's const is cast away. Calls that write
// into their argument, such as IsName and FindName, must get a real buffer instead.
LPOLESTR text(const char16_t* s) { return const_cast<LPOLESTR>(s); }

constexpr UINT kAppendImpl = static_cast<UINT>(-1);

// Frees the string after copying it, so a BSTR can go through here only once.
std::u16string taken(BSTR s) {
  std::u16string copy(bstr_view(s));
  SysFreeString(s);
  return copy;
}

// The description only points at `params`, so the caller's array has to live until the description
// has been added.
FUNCDESC function(MEMBERID memid, INVOKEKIND kind, ELEMDESC* params = nullptr, SHORT count = 0) {
  FUNCDESC desc{};
  desc.memid = memid;
  desc.funckind = FUNC_DISPATCH;
  desc.invkind = kind;
  desc.callconv = CC_STDCALL;
  desc.lprgelemdescParam = params;
  desc.cParams = count;
  desc.elemdescFunc.tdesc.vt = VT_VARIANT;
  return desc;
}

class TypeLibrary : public testing::Test {
 protected:
  InterfacePtr<ICreateTypeInfo> create(const char16_t* name, TYPEKIND kind = TKIND_DISPATCH) {
    ICreateTypeInfo* type = nullptr;
    EXPECT_EQ(library->CreateTypeInfo(text(name), kind, &type), S_OK);
    // The reference that came with the out parameter is taken over, not counted again. If creation
    // failed, the pointer is null and the expectation above has reported it.
    return InterfacePtr<ICreateTypeInfo>::adopt(type);
  }
  // The first name is the function's and the rest are its parameters'. An empty list leaves the
  // function unnamed, as a property put needs. A failed assertion leaves only this helper, and the
  // calling test goes on.
  void add(ICreateTypeInfo& type, UINT index, FUNCDESC desc, std::vector<const char16_t*> names) {
    ASSERT_EQ(type.AddFuncDesc(index, &desc), S_OK);
    std::vector<LPOLESTR> list;
    for (const char16_t* name : names) list.push_back(text(name));
    if (!list.empty()) {
      ASSERT_EQ(type.SetFuncAndParamNames(index, list.data(), UINT(list.size())), S_OK);
    }
  }

  // Declared before `read`, which is queried from it when the fixture is built.
  InterfacePtr<ICreateTypeLib> library = create_type_library();
  InterfacePtr<ITypeLib> read = query<ITypeLib>(library.get());
};

TEST_F(TypeLibrary, KeepsItsAttributesAndDocumentation) {
  library->SetLcid(0);
  library->SetName(text(u"Library"));
  library->SetVersion(8, 3);
  TLIBATTR* attr;
  ASSERT_EQ(read->GetLibAttr(&attr), S_OK);
  // A locale of 0 isn't kept: it reads back as 1033, US English.
  EXPECT_EQ(attr->lcid, 1033u);
  EXPECT_EQ(attr->syskind, 0);
  EXPECT_EQ(attr->wMajorVerNum, 8);
  // Starts as a non-null literal so that the null expected below has to be written by the call. It
  // must not be freed.
  BSTR name = nullptr, doc = nullptr, file = text(u"untouched");
  DWORD context = 7;
  // Index -1 asks about the library itself; index 0 would be its first type, and there is none
  // yet.
  ASSERT_EQ(read->GetDocumentation(-1, &name, &doc, &context, &file), S_OK);
  EXPECT_EQ(taken(name), u"Library");
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(file, nullptr);  // empty texts are null BSTRs
  EXPECT_EQ(context, 0u);
  EXPECT_EQ(read->GetDocumentation(0, &name, nullptr, nullptr, nullptr), TYPE_E_ELEMENTNOTFOUND);
}

TEST_F(TypeLibrary, RefusesDuplicateTypeNamesAndGuids) {
  InterfacePtr<ICreateTypeInfo> first = create(u"Thing");
  ICreateTypeInfo* second = nullptr;
  EXPECT_EQ(library->CreateTypeInfo(text(u"THING"), TKIND_DISPATCH, &second), TYPE_E_NAMECONFLICT);
  EXPECT_EQ(second, nullptr);
  // The rejected type must not have been added on the way to the error.
  EXPECT_EQ(read->GetTypeInfoCount(), 1u);
  constexpr GUID kId = "0a1b2c3d-0000-4000-8000-000000000001"_guid;
  EXPECT_EQ(first->SetGuid(kId), S_OK);
  // Setting a GUID that is already in use fails even when the type itself is the one using it.
  EXPECT_EQ(first->SetGuid(kId), E_INVALIDARG);
  InterfacePtr<ICreateTypeInfo> other = create(u"Other");
  EXPECT_EQ(other->SetGuid(kId), E_INVALIDARG);
  constexpr GUID kMoved = "0a1b2c3d-0000-4000-8000-000000000002"_guid;
  // Moving to a new GUID gives up the old one, which must then no longer find the type.
  EXPECT_EQ(first->SetGuid(kMoved), S_OK);
  ITypeInfo* found = nullptr;
  EXPECT_EQ(read->GetTypeInfoOfGuid(kId, &found), TYPE_E_ELEMENTNOTFOUND);
  ASSERT_EQ(read->GetTypeInfoOfGuid(kMoved, &found), S_OK);
  EXPECT_EQ(found, query<ITypeInfo>(first.get()).get());
  found->Release();
}

TEST_F(TypeLibrary, InsertsFunctionsAtTheirPositionAndLaysThemOut) {
  InterfacePtr<ICreateTypeInfo> type = create(u"Thing");
  add(*type, 0, function(1, INVOKE_FUNC), {u"First"});
  add(*type, 1, function(2, INVOKE_FUNC), {u"Second"});
  // Inserting at 0 moves the others up, so the order becomes 3, 1, 2. Index 5 below would leave a
  // gap after three functions and is refused, which keeps the count at three.
  add(*type, 0, function(3, INVOKE_FUNC), {u"Inserted"});
  FUNCDESC desc = function(4, INVOKE_FUNC);
  EXPECT_EQ(type->AddFuncDesc(5, &desc), TYPE_E_ELEMENTNOTFOUND);
  ASSERT_EQ(type->LayOut(), S_OK);
  auto info = query<ITypeInfo>(type.get());
  FUNCDESC* first;
  ASSERT_EQ(info->GetFuncDesc(0, &first), S_OK);
  EXPECT_EQ(first->memid, 3);
  TYPEATTR* attr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->cFuncs, 3);
  EXPECT_EQ(attr->cbSizeInstance, 4u);
  EXPECT_EQ(attr->cbSizeVft, 0x38);
  EXPECT_EQ(attr->cbAlignment, 4);
}

TEST_F(TypeLibrary, APutFunctionSharesItsGetFunctionsNameButTwoMethodsClash) {
  InterfacePtr<ICreateTypeInfo> property = create(u"Property");
  add(*property, 0, function(7, INVOKE_PROPERTYGET), {u"Name"});
  // Has no name of its own. It shares member id 7 with the get function, and names are looked up
  // by that id.
  add(*property, 1, function(7, INVOKE_PROPERTYPUT), {});
  EXPECT_EQ(property->LayOut(), S_OK);
  BSTR names[1];
  UINT count;
  FUNCDESC* put;
  auto info = query<ITypeInfo>(property.get());
  info->GetFuncDesc(1, &put);
  BSTR name = nullptr;
  ASSERT_EQ(info->GetDocumentation(7, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(taken(name), u"Name");
  ASSERT_EQ(info->GetNames(7, names, 1, &count), S_OK);
  EXPECT_EQ(taken(names[0]), u"Name");

  InterfacePtr<ICreateTypeInfo> methods = create(u"Methods");
  add(*methods, 0, function(1, INVOKE_FUNC), {u"Do"});
  add(*methods, 1, function(2, INVOKE_FUNC), {u"DO"});
  // The names differ only in case but belong to different member ids. Both were accepted when they
  // were set, so the clash surfaces only at layout.
  EXPECT_EQ(methods->LayOut(), TYPE_E_NAMECONFLICT);
  TYPEATTR* attr;
  query<ITypeInfo>(methods.get())->GetTypeAttr(&attr);
  EXPECT_EQ(attr->cFuncs, 2);  // counted all the same
}

TEST_F(TypeLibrary, GivesNamesUpToTheLimitAndNoneForAnUnknownMember) {
  InterfacePtr<ICreateTypeInfo> type = create(u"Thing");
  ELEMDESC params[3]{};
  for (ELEMDESC& p : params) p.tdesc.vt = VT_VARIANT;
  add(*type, 0, function(1, INVOKE_FUNC, params, 3), {u"Method", u"A", u"B", u"C"});
  // Five names for a function and its three parameters, one more than there are places for.
  LPOLESTR tooMany[] = {text(u"M"), text(u"A"), text(u"B"), text(u"C"), text(u"D")};
  EXPECT_EQ(type->SetFuncAndParamNames(0, tooMany, 5), E_INVALIDARG);
  auto info = query<ITypeInfo>(type.get());
  BSTR names[3];
  UINT count = 99;
  // With room for two of the four names, the call succeeds and reports how many it wrote; the
  // third slot stays unset.
  ASSERT_EQ(info->GetNames(1, names, 2, &count), S_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(taken(names[0]), u"Method");
  EXPECT_EQ(taken(names[1]), u"A");
  count = 99;
  // An unknown member id is no error here, only a count of zero. Looking up an unknown name, as
  // below, does fail.
  EXPECT_EQ(info->GetNames(42, names, 3, &count), S_OK);
  EXPECT_EQ(count, 0u);
  LPOLESTR lookedUp[] = {text(u"method")};
  MEMBERID id = 0;
  EXPECT_EQ(info->GetIDsOfNames(lookedUp, 1, &id), S_OK);
  EXPECT_EQ(id, 1);
  LPOLESTR missing[] = {text(u"Nothing")};
  EXPECT_EQ(info->GetIDsOfNames(missing, 1, &id), DISP_E_MEMBERNOTFOUND);
}

TEST_F(TypeLibrary, FindsNamesWithoutRegardToCaseAndGivesThemAsStored) {
  InterfacePtr<ICreateTypeInfo> type = create(u"Thing");
  add(*type, 0, function(5, INVOKE_FUNC), {u"DoIt"});
  // Has to be writable because IsName replaces the text with the stored spelling, which is of the
  // same length.
  std::u16string buffer = u"DOIT";
  bool found = false;
  ASSERT_EQ(read->IsName(buffer.data(), 0, &found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(buffer, u"DoIt");
  // The hash is computed from a third spelling and still matches, so it doesn't depend on case. A
  // hash of 0, as above, finds the name as well.
  EXPECT_EQ(read->IsName(buffer.data(), LHashValOfNameSys(SYS_WIN32, 0, u"doit"), &found), S_OK);
  EXPECT_TRUE(found);
  ITypeInfo* infos[2];
  MEMBERID ids[2];
  // Goes in as the capacity of the two arrays and comes back as the number of matches.
  USHORT count = 2;
  buffer = u"thing";
  ASSERT_EQ(read->FindName(buffer.data(), 0, infos, ids, &count), S_OK);
  ASSERT_EQ(count, 1);
  // The match is the type's own name, not a member's, so there is no member id to give.
  EXPECT_EQ(ids[0], MEMBERID_NIL);
  infos[0]->Release();
  LPOLESTR renamed[] = {text(u"Other")};
  // Replaces the function's name, after which the old one must no longer be found.
  type->SetFuncAndParamNames(0, renamed, 1);
  buffer = u"doit";
  EXPECT_EQ(read->IsName(buffer.data(), 0, &found), S_OK);
  EXPECT_FALSE(found);
}

TEST_F(TypeLibrary, SizesRecordsFromTheirFields) {
  InterfacePtr<ICreateTypeInfo> inner = create(u"Inner", TKIND_RECORD);
  InterfacePtr<ICreateTypeInfo> outer = create(u"Outer", TKIND_RECORD);
  const auto field = [](ICreateTypeInfo& type, UINT index, TYPEDESC tdesc) {
    VARDESC var{};
    var.memid = static_cast<MEMBERID>(index);
    var.elemdescVar.tdesc = tdesc;
    ASSERT_EQ(type.AddVarDesc(index, &var), S_OK);
  };
  field(*inner, 0, {{}, VT_I2});
  field(*inner, 1, {{}, VT_R8});
  HREFTYPE href;
  // The handle stands for Inner within Outer, and a field of type VT_USERDEFINED refers to its
  // type by it.
  ASSERT_EQ(outer->AddRefTypeInfo(query<ITypeInfo>(inner.get()).get(), &href), S_OK);
  ARRAYDESC array{{{}, VT_I4}, 1, {{3, 0}}};
  field(*outer, 0, {{.hreftype = href}, VT_USERDEFINED});
  field(*outer, 1, {{.lpadesc = &array}, VT_CARRAY});
  field(*outer, 2, {{}, VT_VARIANT});
  ASSERT_EQ(outer->LayOut(), S_OK);
  TYPEATTR* attr;
  query<ITypeInfo>(outer.get())->GetTypeAttr(&attr);
  // Inner takes 2 + 8 = 10 bytes with no padding between its fields, the array 3 * 4 = 12 and the
  // VARIANT 24, together 46. Inner was never laid out itself, so its size has to be worked out
  // from its fields here.
  EXPECT_EQ(attr->cbSizeInstance, 10u + 12u + 24u);
}

TEST_F(TypeLibrary, TypesThatImplementThemselvesOrEachOtherAnswerOnce) {
  InterfacePtr<ICreateTypeInfo> first = create(u"First", TKIND_INTERFACE);
  InterfacePtr<ICreateTypeInfo> second = create(u"Second", TKIND_INTERFACE);
  add(*first, 0, function(1, INVOKE_FUNC), {u"Own"});
  add(*second, 0, function(2, INVOKE_FUNC), {u"Other"});
  // Set on Second alone, so when First is asked for this entry below, it has to find it through
  // the type it implements.
  second->DefineFuncAsDllEntry(0, text(u"other.so"), text(u"other"));
  // Each implements itself and the other, many times over: a walk that went round would never end.
  constexpr UINT kTimes = 24;
  for (ICreateTypeInfo* type : {first.get(), second.get()}) {
    for (ITypeInfo* base : {query<ITypeInfo>(first.get()).get(), query<ITypeInfo>(second.get()).get()}) {
      HREFTYPE href;
      ASSERT_EQ(type->AddRefTypeInfo(base, &href), S_OK);
      for (UINT i = 0; i < kTimes; ++i) ASSERT_EQ(type->AddImplType(kAppendImpl, href), S_OK);
    }
    ASSERT_EQ(type->LayOut(), S_OK);
  }
  const auto info = query<ITypeInfo>(first.get());
  TYPEATTR* attr;
  info->GetTypeAttr(&attr);
  // Its own function once, and the other's once for each time that it is implemented; the walk came back to
  // neither.
  EXPECT_EQ(attr->cbSizeVft, 4 * (1 + kTimes));

  LPOLESTR names[] = {text(u"other"), text(u"missing")};
  MEMBERID ids[2] = {};
  EXPECT_EQ(info->GetIDsOfNames(names, 1, ids), S_OK);
  EXPECT_EQ(ids[0], 2);
  // One unknown name makes the whole call fail, although the first name is found.
  EXPECT_EQ(info->GetIDsOfNames(names, 2, ids), DISP_E_MEMBERNOTFOUND);
  BSTR name = nullptr;
  ASSERT_EQ(info->GetDocumentation(2, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(taken(name), u"Other");
  // Id 9 exists in neither type, so the search has to exhaust both and still come to an end. The
  // same holds for GetDllEntry and GetMops below.
  EXPECT_EQ(info->GetDocumentation(9, &name, nullptr, nullptr, nullptr), DISP_E_MEMBERNOTFOUND);
  BSTR dll = nullptr;
  BSTR entry = nullptr;
  ASSERT_EQ(info->GetDllEntry(2, INVOKE_FUNC, &dll, &entry, nullptr), S_OK);
  EXPECT_EQ(taken(dll), u"other.so");
  EXPECT_EQ(taken(entry), u"other");
  EXPECT_EQ(info->GetDllEntry(9, INVOKE_FUNC, &dll, &entry, nullptr), DISP_E_MEMBERNOTFOUND);
  BSTR mops = nullptr;
  EXPECT_EQ(info->GetMops(9, &mops), DISP_E_MEMBERNOTFOUND);
}

TEST_F(TypeLibrary, ARecordThatHoldsItselfAddsNothingForItself) {
  InterfacePtr<ICreateTypeInfo> record = create(u"Loop", TKIND_RECORD);
  HREFTYPE self;
  ASSERT_EQ(record->AddRefTypeInfo(query<ITypeInfo>(record.get()).get(), &self), S_OK);
  VARDESC number{};
  number.elemdescVar.tdesc.vt = VT_I4;
  ASSERT_EQ(record->AddVarDesc(0, &number), S_OK);
  constexpr UINT kFields = 24;
  for (UINT i = 1; i <= kFields; ++i) {
    VARDESC var{};
    var.memid = static_cast<MEMBERID>(i);
    var.elemdescVar.tdesc = {{.hreftype = self}, VT_USERDEFINED};
    ASSERT_EQ(record->AddVarDesc(i, &var), S_OK);
  }
  ASSERT_EQ(record->LayOut(), S_OK);
  TYPEATTR* attr;
  query<ITypeInfo>(record.get())->GetTypeAttr(&attr);
  // Only the VT_I4 counts. The 24 fields of the record's own type add zero each.
  EXPECT_EQ(attr->cbSizeInstance, 4u);
}

TEST_F(TypeLibrary, SizesThatOverflowStopAtTheirLargest) {
  // Each record holds the next one many times, so the outermost is far larger than 32 bits can say.
  std::vector<InterfacePtr<ICreateTypeInfo>> records;
  // Makes twelve records, LevelA to LevelL. Each holds the next one fifty times, and the last
  // holds 1000 VARIANTs, or 24000 bytes.
  for (char16_t level = u'A'; level < u'M'; ++level) {
    records.push_back(create((u"Level" + std::u16string(1, level)).c_str(), TKIND_RECORD));
  }
  ARRAYDESC many{{{}, VT_VARIANT}, 1, {{1000, 0}}};
  VARDESC base{};
  base.elemdescVar.tdesc = {{.lpadesc = &many}, VT_CARRAY};
  ASSERT_EQ(records.back()->AddVarDesc(0, &base), S_OK);
  for (size_t i = 0; i + 1 < records.size(); ++i) {
    HREFTYPE next;
    ASSERT_EQ(records[i]->AddRefTypeInfo(query<ITypeInfo>(records[i + 1].get()).get(), &next), S_OK);
    for (UINT k = 0; k < 50; ++k) {
      VARDESC var{};
      var.memid = static_cast<MEMBERID>(k);
      var.elemdescVar.tdesc = {{.hreftype = next}, VT_USERDEFINED};
      ASSERT_EQ(records[i]->AddVarDesc(k, &var), S_OK);
    }
  }
  // The full size would be 24000 * 50^11, about 1.2 * 10^23 bytes, which is too much even for 64
  // bits. A walk that went into each field anew would reach the innermost record 50^11 times, so
  // the layout can't work that way and finish.
  ASSERT_EQ(records.front()->LayOut(), S_OK);
  TYPEATTR* attr;
  query<ITypeInfo>(records.front().get())->GetTypeAttr(&attr);
  // The size stays at the largest 32-bit value. Had it wrapped, a huge record could pass for a
  // small one.
  EXPECT_EQ(attr->cbSizeInstance, 0xFFFFFFFFu);
}

TEST_F(TypeLibrary, LongNamesAndManyMembersKeepEveryName) {
  const std::u16string longName(100000, u'n');
  // Differs from the type's name only in its last character, so a name cut short anywhere would
  // make the two equal.
  const std::u16string longer = longName + u"x";
  InterfacePtr<ICreateTypeInfo> type = create(longName.c_str());
  constexpr UINT kMembers = 10000;
  std::vector<std::u16string> memberNames;
  for (UINT i = 0; i < kMembers; ++i) {
    const std::string digits = std::to_string(i);
    memberNames.push_back(u"Member" + std::u16string(digits.begin(), digits.end()));
  }
  for (UINT i = 0; i < kMembers; ++i) {
    add(*type, i, function(static_cast<MEMBERID>(i + 1), INVOKE_FUNC), {memberNames[i].c_str()});
  }
  add(*type, kMembers, function(static_cast<MEMBERID>(kMembers + 1), INVOKE_FUNC), {longer.c_str()});
  ASSERT_EQ(type->LayOut(), S_OK);
  const auto info = query<ITypeInfo>(type.get());
  TYPEATTR* attr;
  info->GetTypeAttr(&attr);
  EXPECT_EQ(attr->cFuncs, kMembers + 1);
  std::u16string asked = longer;
  // The changed case shows that even a name this long is matched without regard to it, and that
  // the stored spelling is written back.
  asked[0] = u'N';
  bool found = false;
  ASSERT_EQ(read->IsName(asked.data(), 0, &found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(asked, longer);  // as it was stored
  LPOLESTR names[] = {asked.data(), memberNames[kMembers / 2].data()};
  MEMBERID ids[2];
  ASSERT_EQ(info->GetIDsOfNames(names, 2, ids), S_OK);
  EXPECT_EQ(ids[0], static_cast<MEMBERID>(kMembers + 1));
  // Ids start at 1 while the names are indexed from 0, so the member at index 5000 has id 5001.
  EXPECT_EQ(ids[1], static_cast<MEMBERID>(kMembers / 2 + 1));
  BSTR name = nullptr;
  ASSERT_EQ(read->GetDocumentation(0, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(taken(name), longName);
}

TEST_F(TypeLibrary, ATypeThatAClientHoldsKeepsItsLibrary) {
  // The creating pointer is a temporary. Once the fixture's two pointers are reset below, this is
  // the only reference that the test still holds to anything in the library.
  InterfacePtr<ITypeInfo> kept = query<ITypeInfo>(create(u"Kept").get());
  read.reset();
  library.reset();
  InterfacePtr<ITypeLib> containing;
  UINT index = 9;
  ITypeLib* lib = nullptr;
  ASSERT_EQ(kept->GetContainingTypeLib(&lib, &index), S_OK);
  containing = InterfacePtr<ITypeLib>::adopt(lib);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(containing->GetTypeInfoCount(), 1u);
}

TEST(StandardLibrary, DescribesIDispatchOverIUnknown) {
  ITypeLib* library = nullptr;
  EXPECT_EQ(LoadTypeLib(u"other.tlb", &library), TYPE_E_CANTLOADLIBRARY);
  ASSERT_EQ(LoadTypeLib(u"StdOle32.tlb", &library), S_OK);
  auto owned = InterfacePtr<ITypeLib>::adopt(library);
  ITypeInfo* dispatch = nullptr;
  ASSERT_EQ(library->GetTypeInfoOfGuid(IDispatch::kIid, &dispatch), S_OK);
  auto info = InterfacePtr<ITypeInfo>::adopt(dispatch);
  TYPEATTR* attr;
  info->GetTypeAttr(&attr);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  EXPECT_EQ(attr->cFuncs, 4);
  EXPECT_EQ(attr->cImplTypes, 1);
  // Four functions of its own and three inherited from IUnknown, at 4 bytes each, make 28.
  EXPECT_EQ(attr->cbSizeVft, 4 * (4 + 3));
  FUNCDESC* invoke;
  ASSERT_EQ(info->GetFuncDesc(3, &invoke), S_OK);
  EXPECT_EQ(invoke->cParams, 8);
  // Invoke is the fourth function after three inherited ones, so six slots come before it: 6 * 4 =
  // 24.
  EXPECT_EQ(invoke->oVft, 24);
  BSTR names[2];
  UINT count;
  // There is room for two of nine names: the function's and its first parameter's.
  ASSERT_EQ(info->GetNames(invoke->memid, names, 2, &count), S_OK);
  EXPECT_EQ(taken(names[0]), u"Invoke");
  EXPECT_EQ(taken(names[1]), u"dispidMember");
  LPOLESTR release[] = {text(u"Release")};
  MEMBERID id;
  ASSERT_EQ(info->GetIDsOfNames(release, 1, &id), S_OK);  // found through IUnknown
  EXPECT_EQ(id, 0x60000002);
  ITypeInfo* guid = nullptr;
  ASSERT_EQ(library->GetTypeInfo(0, &guid), S_OK);
  guid->GetTypeAttr(&attr);
  EXPECT_EQ(attr->cbSizeInstance, 16u);
  guid->Release();
  ITypeLib* again = nullptr;
  ASSERT_EQ(LoadTypeLib(u"stdole32.tlb", &again), S_OK);
  // The same library is returned whatever the case of the file name, not a second instance. This
  // call still counted a reference, which is released separately.
  EXPECT_EQ(again, library);
  again->Release();
}

TEST(TypeLibraryThreads, ReadersSeeACompleteLibraryWhileTypesAreAdded) {
  InterfacePtr<ICreateTypeLib> library = create_type_library();
  auto read = query<ITypeLib>(library.get());
  std::atomic<bool> done = false;
  std::vector<std::thread> readers;
  for (int r = 0; r < 3; ++r) {
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_acquire)) {
        // Types are only added, so each index below this count must stay valid while the loop
        // runs, even if the library grows meanwhile.
        const UINT count = read->GetTypeInfoCount();
        for (UINT i = 0; i < count; ++i) {
          ITypeInfo* info = nullptr;
          ASSERT_EQ(read->GetTypeInfo(i, &info), S_OK);
          BSTR name = nullptr;
          info->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
          // Starts at zero because a reader can meet a type that has been created but has no
          // function or name yet. Only a name that was really returned may be freed.
          UINT names = 0;
          BSTR first[1];
          if (succeeded(info->GetNames(1, first, 1, &names)) && names) SysFreeString(first[0]);
          SysFreeString(name);
          info->Release();
        }
        // Made anew on each pass and in each thread, since IsName may overwrite it with the stored
        // spelling. The result isn't checked, as no function may have been named yet.
        std::u16string probe = u"method";
        bool found;
        read->IsName(probe.data(), 0, &found);
      }
    });
  }
  for (int i = 0; i < 200; ++i) {
    // The names must differ or creation would fail. The letter repeats every 26 types and the tail
    // then grows by one: 0 gives TypeAx, 25 gives TypeZx and 26 gives TypeAxx.
    const std::u16string name = u"Type" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(i / 26 + 1, u'x');
    ICreateTypeInfo* type = nullptr;
    ASSERT_EQ(library->CreateTypeInfo(const_cast<LPOLESTR>(name.c_str()), TKIND_DISPATCH, &type), S_OK);
    FUNCDESC desc = function(1, INVOKE_FUNC);
    type->AddFuncDesc(0, &desc);
    LPOLESTR names[] = {text(u"Method")};
    type->SetFuncAndParamNames(0, names, 1);
    type->LayOut();
    type->Release();
  }
  done.store(true, std::memory_order_release);
  // The readers use the library and the flag by reference, so they have to finish before these go
  // out of scope.
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(read->GetTypeInfoCount(), 200u);
}

}  // namespace
}  // namespace vorn
