/*
 * Checks how a COM object's type information becomes the description that scripts see: properties,
 * methods, parameter defaults, events and enumerations. Most tests ask for a description of a
 * small test object, either from a prepared library or from an interface built on the spot, and
 * query it for the member lists. The others deal with sharing: descriptions are kept per interface
 * guid in a cache that belongs to the process, and they may be requested by several threads at
 * once. A type built in a test must be laid out before it is described.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/automation/com_object.h>
#include <vorn/automation/com_type.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/values/primitives.h>

#include "automation/com_fixtures.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using test::CalcLibrary;
using test::DescribedObject;

// The library is built anew for each test, because gtest makes a new fixture object every time, so
// types that one test adds are not seen by another.
class COMTypes : public test::ProcessTest {
 protected:
  // Makes a new object on each call. When two calls return the same description, it was therefore
  // shared through the interface and not through the object.
  InterfacePtr<ICOMType> describe(bool useCache = true) {
    const auto object = make<DescribedObject>(calc.calcInfo.get(), calc.classInfo.get());
    return get_com_type(object.get(), useCache);
  }

  CalcLibrary calc;
};

// Looks the name up through the script-facing interface and reads the details through the COM one,
// since both number the properties alike. An unknown name records a failure and gives back an
// empty description, so callers check desc.type before following it. The name is narrowed only for
// the failure message.
PropDesc property(ICOMType& type, std::u16string_view name) {
  const int32_t index = query<IContextDef>(&type)->findProp(name);
  PropDesc desc;
  EXPECT_TRUE(type.getPropDesc(index, desc)) << std::string(name.begin(), name.end());
  return desc;
}

TEST_F(COMTypes, ReadsPropertiesFromVariablesAndPropertyFunctions) {
  const auto type = describe();
  ASSERT_TRUE(type);
  const auto def = query<IContextDef>(type.get());
  EXPECT_EQ(def->getNProps(), 5);
  struct Case {
    std::u16string_view name;
    int32_t type;
    bool readOnly;
  };
  // The spellings differ in case from the library's own, as in "NAME" and "tint", so each row also
  // tests the lookup. A property with an enumeration type gets a code of its own instead of a
  // VARTYPE, and its guid is checked separately below.
  for (const Case& c : {Case{u"size", VT_I4, true}, Case{u"NAME", VT_BSTR, false}, Case{u"Count", VT_I4, true},
                        Case{u"tint", VariantParamType::kEnumeration, true}, Case{u"Level", VT_R8, false}}) {
    const PropDesc desc = property(*type, c.name);
    ASSERT_TRUE(desc.type);
    EXPECT_EQ(desc.type->type, c.type);
    EXPECT_EQ(desc.readOnly, c.readOnly);
    EXPECT_TRUE(equal_nocase(desc.name.view(), c.name));
    // Reading the type information leaves the dispid used for putting unsettled; it can be stored
    // later with setPropDesc.
    EXPECT_FALSE(desc.putResolved);
  }
  EXPECT_EQ(property(*type, u"Tint").enumGuid, test::kShadeGuid);
  // Secret must not show up at all, while Sub is present but only as a method.
  EXPECT_EQ(def->findProp(u"Secret"), kNoMember);
  EXPECT_EQ(def->findProp(u"Sub"), kNoMember);
}

TEST_F(COMTypes, TakesEveryVisibleFunctionAsAMethodOnce) {
  const auto type = describe();
  const auto def = query<IContextDef>(type.get());
  // Name (its getter), Count, Tint, Level (its putter), Sub, Reset, Opt.
  EXPECT_EQ(def->getNMethods(), 7);
  EXPECT_EQ(def->findMethod(u"Secret"), kNoMember);
  const int32_t sub = def->findMethod(u"sUB");
  ASSERT_GE(sub, 0);
  MethodDesc desc;
  ASSERT_TRUE(type->getMethodDesc(sub, desc));
  EXPECT_EQ(desc.dispid, test::kSubId);
  EXPECT_EQ(desc.iid, test::kCalcIid);
  EXPECT_EQ(def->getNParams(sub), 2);
  EXPECT_TRUE(def->hasRetVal(sub));
  EXPECT_FALSE(def->isParamOut(sub, 0));
  EXPECT_TRUE(def->hasRetVal(def->findMethod(u"Reset"))) << "VT_VOID counts as a result";
  // Lookup by dispid has to agree with lookup by name: the hidden member is absent from both.
  EXPECT_TRUE(type->hasMember(test::kSubId));
  EXPECT_FALSE(type->hasMember(test::kSecretId));
}

TEST_F(COMTypes, NamesEveryMemberInEnglishOnlyAndFindsTheFirstOfAName) {
  // The derived interface is read before its base, and names a member as the base does.
  auto base = calc.create(u"IBase", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb40"_guid);
  // Each interface is tied to IDispatch or to another interface first, then given its functions,
  // and laid out last.
  CalcLibrary::implement(*base, 0, calc.dispatchInfo.get(), 0);
  CalcLibrary::function(*base, 0, 50, INVOKE_PROPERTYGET, VT_I4, {}, {u"MARK"});
  ASSERT_EQ(base->LayOut(), S_OK);
  // Its getter has another dispid than the base's, 51 against 50, and a name that differs only in
  // case, so neither member simply replaces the other.
  auto twice = calc.create(u"ITwice", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb41"_guid);
  CalcLibrary::implement(*twice, 0, query<ITypeInfo>(base.get()).get(), 0);
  CalcLibrary::function(*twice, 0, 51, INVOKE_PROPERTYGET, VT_I4, {}, {u"Mark"});
  ASSERT_EQ(twice->LayOut(), S_OK);
  const auto object = make<DescribedObject>(query<ITypeInfo>(twice.get()).get(), nullptr);
  const auto type = get_com_type(object.get(), false);
  ASSERT_TRUE(type);
  const auto def = query<IContextDef>(type.get());
  ASSERT_EQ(def->getNProps(), 2);
  ASSERT_EQ(def->getNMethods(), 2);
  // Both members match "mark", and index 0 is the one from the derived interface. Each getter
  // counts as a property and as a method, which is why both lists have two entries.
  EXPECT_EQ(def->findProp(u"mark"), 0);
  EXPECT_EQ(def->findMethod(u"mark"), 0);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(std::u16string_view(def->getPropName(i, kEnglish)), i == 0 ? u"Mark" : u"MARK");
    EXPECT_EQ(std::u16string_view(def->getMethodName(i, kEnglish)), i == 0 ? u"Mark" : u"MARK");
    // Type information carries one name per member, so the Russian name is null and callers must
    // be ready for that.
    EXPECT_EQ(def->getPropName(i, kRussian), nullptr);
    EXPECT_EQ(def->getMethodName(i, kRussian), nullptr);
  }
}

TEST_F(COMTypes, GivesOptionalParametersTheirDefaultsOrTheMissingArgument) {
  const auto type = describe();
  const auto def = query<IContextDef>(type.get());
  const int32_t opt = def->findMethod(u"Opt");
  Value value;
  ASSERT_TRUE(def->getParamDefValue(opt, 0, &value));
  // Compared by identity: the default must be the very object that stands for an undefined value,
  // not merely something equal to it.
  EXPECT_EQ(value._getIValue(), create_undefined_value());
  def->getParamDefValue(opt, 1, &value);
  // This parameter is optional without a stated default. It gets a special marker, distinct from
  // undefined, for an argument that was left out.
  EXPECT_EQ(value._getIValue(), kMissingArgumentValue);
  def->getParamDefValue(opt, 2, &value);
  // The third parameter has a default in the type information, the number 5.
  EXPECT_TRUE(value.equals(5));
}

TEST_F(COMTypes, DescribesTheEventsOfTheClassesSourceInterface) {
  const auto type = describe();
  ASSERT_EQ(type->getSourceInterfaces().size(), 1u);
  EXPECT_EQ(type->getSourceInterfaces()[0], test::kCalcEventsIid);
  const auto events = query<IEventDescription>(type.get());
  ASSERT_EQ(events->getNEvents(), 1);
  EXPECT_EQ(events->findEvent(u"CHANGED"), 0);
  EXPECT_EQ(events->findEvent(u"Other"), kNoMember);
  EXPECT_EQ(std::u16string_view(events->getEventName(0, kEnglish)), u"Changed");
  EXPECT_EQ(events->getEventName(0, kRussian), nullptr);
  EXPECT_EQ(events->getNEventParams(0), 1);
  // Starts as zeros, so the comparison below shows that getEventMethod really filled it in. An
  // event is identified by both results together, the dispid and the interface that declares it.
  GUID iid{};
  EXPECT_EQ(type->getEventMethod(0, iid), test::kChangedId);
  EXPECT_EQ(iid, test::kCalcEventsIid);
}

TEST_F(COMTypes, ListsTheEnumerationsThatMembersUse) {
  const auto type = describe();
  ASSERT_EQ(type->getEnumCount(), 1);
  COMEnumDesc shade;
  ASSERT_TRUE(type->getEnum(0, shade));
  // The refused index must leave `shade` as the call before filled it, because the checks that
  // follow still read it.
  EXPECT_FALSE(type->getEnum(1, shade));
  EXPECT_EQ(shade.guid, test::kShadeGuid);
  EXPECT_EQ(shade.name, u"Shade");
  ASSERT_EQ(shade.items.size(), 2u);
  EXPECT_EQ(shade.items[1].name, u"Dark");
  EXPECT_TRUE(shade.items[1].value.equals(2));
}

TEST_F(COMTypes, SharesADescriptionPerInterfaceOnlyThroughTheCache) {
  const auto first = describe();
  EXPECT_EQ(describe(), first);
  auto* cache = current_service<ICOMTypeCache>();
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->findType(test::kCalcIid), first.get());
  // Held in a variable so that its address can't be reused; otherwise the comparison with the next
  // uncached description would prove nothing.
  const auto apart = describe(false);
  EXPECT_NE(apart, first);
  EXPECT_NE(describe(false), apart);
  // Uncached requests must not replace the description that the cache hands out.
  EXPECT_EQ(cache->findType(test::kCalcIid), first.get());
}

TEST_F(COMTypes, NeverSharesADescriptionUnderTheNullGuid) {
  // The null guid identifies no particular interface. If it were used as a key, unrelated
  // interfaces would be given each other's members.
  auto plainType = calc.create(u"Plain", TKIND_DISPATCH, GUID{});
  CalcLibrary::implement(*plainType, 0, calc.dispatchInfo.get(), 0);
  CalcLibrary::function(*plainType, 0, 1, INVOKE_FUNC, VT_VOID, {}, {u"Only"});
  ASSERT_EQ(plainType->LayOut(), S_OK);
  const auto info = query<ITypeInfo>(plainType.get());
  // Both descriptions are requested with the cache on and kept alive together, so different
  // pointers mean different objects.
  const auto a = get_com_type(make<DescribedObject>(info.get(), nullptr).get(), true);
  const auto b = get_com_type(make<DescribedObject>(info.get(), nullptr).get(), true);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(current_service<ICOMTypeCache>()->findType(GUID{}), nullptr);
}

TEST_F(COMTypes, StoresOnlyThePutDispidOfAProperty) {
  const auto type = describe();
  const int32_t name = query<IContextDef>(type.get())->findProp(u"Name");
  PropDesc changed;
  ASSERT_TRUE(type->getPropDesc(name, changed));
  // Four fields are changed, but only the put dispid and its resolved flag may be stored. The name
  // and the read-only flag come from the type information and have to survive.
  changed.name = u"Other";
  changed.readOnly = true;
  changed.putDispid = 77;
  changed.putResolved = true;
  type->setPropDesc(name, changed);
  // There is no property 99. The call must do nothing, which the later read of the real property
  // confirms.
  type->setPropDesc(99, changed);
  PropDesc stored;
  ASSERT_TRUE(type->getPropDesc(name, stored));
  EXPECT_EQ(stored.name, u"Name");
  EXPECT_FALSE(stored.readOnly);
  EXPECT_EQ(stored.putDispid, 77);
  EXPECT_TRUE(stored.putResolved);
}

TEST_F(COMTypes, ReadsAnInterfaceThatImplementsItselfOnce) {
  auto loop = calc.create(u"ILoop", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb10"_guid);
  CalcLibrary::function(*loop, 0, 1, INVOKE_PROPERTYGET, VT_I4, {}, {u"Round"});
  CalcLibrary::function(*loop, 1, 2, INVOKE_FUNC, VT_VOID, {}, {u"Go"});
  const auto info = query<ITypeInfo>(loop.get());
  // The interface names itself as its base. A reader that follows bases without remembering where
  // it has been would never finish, or would list the members again.
  CalcLibrary::implement(*loop, 0, info.get(), 0);
  EXPECT_EQ(loop->LayOut(), S_OK);
  const auto type = get_com_type(make<DescribedObject>(info.get(), nullptr).get(), false);
  ASSERT_TRUE(type);
  const auto def = query<IContextDef>(type.get());
  EXPECT_EQ(def->getNProps(), 1);
  // Go and the getter of Round, each once.
  EXPECT_EQ(def->getNMethods(), 2);
}

TEST_F(COMTypes, AParameterByReferenceIsAnOutputAndAPropertyTypeIsNeverOne) {
  auto refs = calc.create(u"IRefs", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb11"_guid);
  CalcLibrary::implement(*refs, 0, calc.dispatchInfo.get(), 0);
  // The element description only points to this one, so it has to stay alive while the functions
  // are added.
  TYPEDESC pointed{};
  pointed.vt = VT_I4;
  ELEMDESC byRef = test::element(VT_PTR);
  byRef.tdesc.lptdesc = &pointed;
  CalcLibrary::function(*refs, 0, 1, INVOKE_PROPERTYPUT, VT_VOID, {byRef}, {u"Total", u"value"});
  CalcLibrary::function(*refs, 1, 2, INVOKE_FUNC, VT_VOID, {byRef, test::element(VT_I4)}, {u"Swap", u"a", u"b"});
  ASSERT_EQ(refs->LayOut(), S_OK);
  const auto info = query<ITypeInfo>(refs.get());
  const auto type = get_com_type(make<DescribedObject>(info.get(), nullptr).get(), false);
  ASSERT_TRUE(type);
  // The setter takes its value through a pointer, but the property is described by what is pointed
  // to, plain VT_I4.
  EXPECT_EQ(property(*type, u"Total").type->type, VT_I4);
  const auto def = query<IContextDef>(type.get());
  const int32_t swap = def->findMethod(u"Swap");
  EXPECT_TRUE(def->isParamOut(swap, 0));
  EXPECT_FALSE(def->isParamOut(swap, 1));
  MethodDesc desc;
  ASSERT_TRUE(type->getMethodDesc(swap, desc));
  // For a method's parameter the reference stays part of the type: VT_I4 is 3 and VT_BYREF is
  // 0x4000, which together give 0x4003.
  EXPECT_EQ(desc.params[0].type->type, VT_I4 | VT_BYREF);
}

TEST_F(COMTypes, NamesTheStandardFontAndColourTypesByTheirOwnCodes) {
  // Lays the type out before asking for its readable side, since the holder refers to finished
  // types.
  const auto laidOut = [](InterfacePtr<ICreateTypeInfo> type) {
    EXPECT_EQ(type->LayOut(), S_OK);
    return query<ITypeInfo>(type.get());
  };
  auto font = calc.create(u"IFontDisp", TKIND_DISPATCH, "bef6e003-a874-101a-8bba-00aa00300cab"_guid);
  CalcLibrary::implement(*font, 0, calc.dispatchInfo.get(), 0);
  auto other = calc.create(u"IOther", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb12"_guid);
  CalcLibrary::implement(*other, 0, calc.dispatchInfo.get(), 0);
  TYPEDESC unsignedLong{};
  unsignedLong.vt = VT_UI4;
  auto colour = calc.create(u"OLE_COLOR", TKIND_ALIAS, "66504301-be0f-101a-8bbb-00aa00300cab"_guid);
  // An alias of a plain unsigned long. Following it to the end would give VT_UI4 and lose the fact
  // that the number is a colour.
  ASSERT_EQ(colour->SetTypeDescAlias(&unsignedLong), S_OK);
  TYPEDESC shortInt{};
  shortInt.vt = VT_I2;
  auto small = calc.create(u"SMALL", TKIND_ALIAS, "6f0d1a20-3b44-4c55-8d66-7e8899aabb13"_guid);
  ASSERT_EQ(small->SetTypeDescAlias(&shortInt), S_OK);
  const InterfacePtr<ITypeInfo> referred[] = {laidOut(font), laidOut(other), laidOut(colour), laidOut(small)};

  auto holder = calc.create(u"IHolder", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb14"_guid);
  CalcLibrary::implement(*holder, 0, calc.dispatchInfo.get(), 0);
  const char16_t* names[] = {u"Font", u"Other", u"Colour", u"Small"};
  for (UINT i = 0; i < 4; ++i) {
    ELEMDESC result{};
    result.tdesc.vt = VT_USERDEFINED;
    // The handle that this call fills in has a meaning only inside the holder, so each referred
    // type must be registered there before a function can use it as a result.
    ASSERT_EQ(holder->AddRefTypeInfo(referred[i].get(), &result.tdesc.hreftype), S_OK);
    CalcLibrary::function(*holder, i, static_cast<MEMBERID>(i + 1), INVOKE_PROPERTYGET, VT_EMPTY, {}, {names[i]}, 0,
                          &result);
  }
  const auto info = laidOut(holder);
  const auto type = get_com_type(make<DescribedObject>(info.get(), nullptr).get(), false);
  ASSERT_TRUE(type);
  // Font and Colour get special codes. The other interface falls back to VT_DISPATCH, and the
  // ordinary alias is followed to its base type, VT_I2.
  const int32_t expected[] = {VariantParamType::kFontDispatch, VT_DISPATCH, VariantParamType::kOleColor, VT_I2};
  for (UINT i = 0; i < 4; ++i) {
    const PropDesc desc = property(*type, names[i]);
    ASSERT_TRUE(desc.type) << i;
    EXPECT_EQ(desc.type->type, expected[i]) << i;
  }
}

TEST_F(COMTypes, GivesNoDescriptionWithoutTypeInformation) {
  EXPECT_FALSE(get_com_type(nullptr, true));
  // An object without type information gives an empty result, the same as no object at all, and
  // not an exception.
  EXPECT_FALSE(get_com_type(make<DescribedObject>(nullptr, nullptr).get(), true));
}

TEST_F(COMTypes, TheCacheIsOnlyMadeAsAServiceOfAProcess) {
  // Creating the cache directly by its class id must fail, so that no second cache can exist
  // beside the one the process provides.
  EXPECT_FALSE(create_instance<IUnknown>(kCOMTypeCacheClsid));
  EXPECT_TRUE(current_service<ICOMTypeCache>());
}

TEST_F(COMTypes, ThreadsDescribingOneInterfaceAtOnceGetTheSameDescription) {
  constexpr int kThreads = 4;
  // Sized in advance so that each thread writes only its own slot, which needs no lock; the
  // results are read after the threads are joined.
  std::vector<InterfacePtr<ICOMType>> seen(kThreads);
  std::atomic<int> ready = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // A plain std::thread doesn't belong to the process yet. The call attaches it for as long as
      // the function runs, which lets describe() reach the process's cache.
      SharedPtr<CallingThread>::make(&rootProcess(), &process())->call([&] {
        // Each thread waits until all four have arrived, so that the requests for the same
        // interface start as close together as possible.
        ++ready;
        while (ready < kThreads) std::this_thread::yield();
        seen[i] = describe();
      });
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& type : seen) EXPECT_EQ(type, seen[0]);
}

/// Described by a type that it doesn't keep: the library that holds it as a default value keeps the type.
class BorrowedType final : public Implements<BorrowedType, IDispatch> {
 public:
  // No reference is taken. A type that holds this object as a default, while the object held the
  // type, would keep both alive forever, so the caller has to keep `info` alive.
  explicit BorrowedType(ITypeInfo* info) : info_(info) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  // The caller receives a reference of its own, as COM requires of an output pointer: the
  // temporary adds one and detach passes it on.
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    *out = InterfacePtr<ITypeInfo>(info_).detach();
    return S_OK;
  }
  // Names and calls are refused because these objects are only ever described, never used.
  HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  ITypeInfo* info_;
};

/// Gives `type` the method "Use" whose one parameter defaults to `object`.
void use_with_default(ICreateTypeInfo& type, IDispatch* object) {
  // The flag for a default value tells the reader to look at pparamdescex, which is set below; the
  // two must go together.
  ELEMDESC param = test::element(VT_DISPATCH, PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT);
  PARAMDESCEX fallback{sizeof(PARAMDESCEX), {}};
  fallback.varDefaultValue.vt = VT_DISPATCH;
  // A bare pointer in a plain variant, so nothing is released when `fallback` goes out of scope.
  // The caller still owns the object.
  fallback.varDefaultValue.pdispVal = object;
  param.paramdesc.pparamdescex = &fallback;
  CalcLibrary::function(type, 0, 1, INVOKE_FUNC, VT_VOID, {param}, {u"Use", u"p"}, 1);
  // An assertion in a helper leaves only the helper; the calling test goes on after a failure
  // here.
  ASSERT_EQ(type.LayOut(), S_OK);
}

// Takes the default of the first parameter of the first method, which is "Use" in the types built
// above, and asks the resulting object for its description. The pointer comes back without a
// reference, so the tests only compare it with null.
ICOMType* default_type(ICOMType& type) {
  Value fallback;
  query<IContextDef>(&type)->getParamDefValue(0, 0, &fallback);
  const auto access = query<ICOMObjectAccess>(fallback._getIValue());
  EXPECT_TRUE(access);
  return access ? access->getCOMType() : nullptr;
}

TEST_F(COMTypes, AnObjectAmongItsOwnTypesDefaultsGetsNoDescriptionThere) {
  auto holder = calc.create(u"IHolder", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb20"_guid);
  // Taken before the layout, because the object needs the type information and the type needs the
  // object as its default; use_with_default then completes the type.
  const auto info = query<ITypeInfo>(holder.get());
  const auto self = make<BorrowedType>(info.get());
  use_with_default(*holder, self.get());
  const auto type = get_com_type(self.get(), true);
  ASSERT_TRUE(type);
  // Describing the type converts its default, which is the object being described. A second
  // description of it would start the same work again, so the inner object has to do without one.
  EXPECT_EQ(default_type(*type), nullptr);
}

TEST_F(COMTypes, ThreadsDescribingTypesWithObjectDefaultsDontWaitForEachOther) {
  auto plain = calc.create(u"IPlain", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb21"_guid);
  CalcLibrary::function(*plain, 0, 1, INVOKE_FUNC, VT_VOID, {}, {u"Only"});
  ASSERT_EQ(plain->LayOut(), S_OK);
  const auto plainInfo = query<ITypeInfo>(plain.get());
  const auto plainObject = make<BorrowedType>(plainInfo.get());
  auto holder = calc.create(u"IHolder", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb22"_guid);
  // Describing IHolder therefore means describing IPlain on the way, while the other thread
  // describes IPlain directly. A lock held across the inner description could leave the two
  // threads waiting for each other.
  use_with_default(*holder, plainObject.get());
  const auto holderInfo = query<ITypeInfo>(holder.get());
  const auto holderObject = make<BorrowedType>(holderInfo.get());
  constexpr int kRounds = 100;
  std::atomic<int> described = 0;
  const auto convert = [&](IDispatch* object) {
    SharedPtr<CallingThread>::make(&rootProcess(), &process())->call([&] {
      // Repeated so that the two threads meet at many different points of the work.
      for (int i = 0; i < kRounds; ++i) {
        if (query<ICOMObjectAccess>(dispatch_to_value(object, false).get())->getCOMType()) ++described;
      }
    });
  };
  std::thread first(convert, holderObject.get());
  std::thread second(convert, plainObject.get());
  // A deadlock would show here as a join that never returns.
  first.join();
  second.join();
  // Both threads must get a description in each round, 2 * 100 = 200 in total; a null one isn't
  // counted.
  EXPECT_EQ(described, 2 * kRounds);
  // In contrast to the object that is its own default, a default of another type does get its
  // description.
  EXPECT_TRUE(default_type(*get_com_type(holderObject.get(), false)));
}

}  // namespace
}  // namespace vorn
