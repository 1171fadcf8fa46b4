/*
 * Checks three registries behind the COM-style functions: class factories by CLSID, program IDs,
 * and running objects. They outlive a single test, so tests revoke what they register; a leftover
 * would answer a later lookup of the same class. Tagged objects carry a number that tells which
 * factory or registration answered, and their reference counts show whether a registry still holds
 * them. Tests of failing calls often preset the output to a non-null value, to see that the call
 * clears it.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/ole/objects.h>

namespace vorn {
namespace {

struct ITag : IUnknown {
  static constexpr GUID kIid = "5d0f1c2e-93a4-4b7e-8a61-0c2f6e3b9d14"_guid;
  virtual int tag() = 0;
};

// Makes refcount public, so that a test can count the owners of an object.
class Tagged final : public Implements<Tagged, ITag> {
 public:
  explicit Tagged(int tag) : tag_(tag) {}
  using Implements::refcount;
  int tag() override { return tag_; }

 private:
  int tag_;
};

/// Makes `Tagged` objects carrying its own tag; `nested`, if set, is created through the table first.
class TagFactory final : public Implements<TagFactory, IClassFactory> {
 public:
  explicit TagFactory(int tag, const CLSID* nested = nullptr) : tag_(tag), nested_(nested) {}
  using Implements::refcount;

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // The nested creation runs while the outer CreateInstance is still in progress. If the table
    // held a non-recursive lock while calling a factory, this call would block for good.
    if (nested_) {
      void* inner = nullptr;
      const HRESULT result = CoCreateInstance(*nested_, nullptr, CLSCTX_INPROC_SERVER, ITag::kIid, &inner);
      if (failed(result)) return result;
      // Takes over the reference that the creation returned and drops it at the end of the block;
      // without it the inner object would leak.
      const auto created = InterfacePtr<ITag>::adopt(static_cast<ITag*>(inner));
    }
    // The temporary owns one reference and QueryInterface adds one for the caller. Once the
    // temporary is gone, the caller is the sole owner, or the object is destroyed if the interface
    // was refused.
    return make<Tagged>(tag_)->QueryInterface(iid, out);
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  int tag_;
  const CLSID* nested_;
};

constexpr CLSID kCalc = "0b7e51a2-6c3d-4f8e-9a10-2d4c6b8e0f13"_guid;
constexpr CLSID kOther = "7a9c3e15-2b4d-4e6f-8a1c-3e5f7b9d1c24"_guid;

InterfacePtr<ITag> create(const CLSID& clsid, DWORD context, HRESULT* result) {
  // Starts from an invalid pointer, so a failing call is seen to reset it. This also matters for
  // adopt below, which would otherwise take ownership of the address 1.
  void* out = reinterpret_cast<void*>(1);
  *result = CoCreateInstance(clsid, nullptr, context, ITag::kIid, &out);
  if (failed(*result)) {
    EXPECT_EQ(out, nullptr);
  }
  return InterfacePtr<ITag>::adopt(static_cast<ITag*>(out));
}

TEST(ClassTable, CreatesThroughTheRegisteredFactoryUntilItIsRevoked) {
  const InterfacePtr<TagFactory> factory = make<TagFactory>(7);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kCalc, factory.get(), CLSCTX_INPROC_SERVER, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  // One reference is held here and one by the table.
  EXPECT_EQ(factory->refcount(), 2);

  HRESULT result;
  InterfacePtr<ITag> made = create(kCalc, CLSCTX_ALL, &result);
  ASSERT_EQ(result, S_OK);
  EXPECT_EQ(made->tag(), 7);
  // The factory is registered for in-process use only and shares no context bit with this request,
  // while CLSCTX_ALL above includes its bit.
  create(kCalc, CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER, &result);
  EXPECT_EQ(result, REGDB_E_CLASSNOTREG);
  create(kOther, CLSCTX_ALL, &result);
  EXPECT_EQ(result, REGDB_E_CLASSNOTREG);

  void* outer = nullptr;
  // The request for IUnknown reaches TagFactory, which refuses aggregation. Asking for another
  // interface together with an outer object is rejected before that, since E_INVALIDARG is not an
  // answer the factory gives.
  EXPECT_EQ(CoCreateInstance(kCalc, made.get(), CLSCTX_ALL, IUnknown::kIid, &outer), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(kCalc, made.get(), CLSCTX_ALL, ITag::kIid, &outer), E_INVALIDARG);

  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory->refcount(), 1);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  create(kCalc, CLSCTX_ALL, &result);
  EXPECT_EQ(result, REGDB_E_CLASSNOTREG);
}

TEST(ClassTable, ANewerRegistrationHidesAnOlderOneUntilRevoked) {
  DWORD older = 0, newer = 0;
  // The temporary factory lives on after this statement only through the reference held by the
  // table.
  ASSERT_EQ(CoRegisterClassObject(kCalc, make<TagFactory>(1).get(), CLSCTX_INPROC_SERVER, &older), S_OK);
  ASSERT_EQ(CoRegisterClassObject(kCalc, make<TagFactory>(2).get(), CLSCTX_INPROC_SERVER, &newer), S_OK);
  HRESULT result;
  EXPECT_EQ(create(kCalc, CLSCTX_INPROC_SERVER, &result)->tag(), 2);
  ASSERT_EQ(CoRevokeClassObject(newer), S_OK);
  // Revoking the newer registration uncovers the older one, which was hidden but not replaced.
  EXPECT_EQ(create(kCalc, CLSCTX_INPROC_SERVER, &result)->tag(), 1);
  ASSERT_EQ(CoRevokeClassObject(older), S_OK);
}

TEST(ClassTable, AFactoryMayCreateThroughTheTable) {
  DWORD inner = 0, outer = 0;
  ASSERT_EQ(CoRegisterClassObject(kOther, make<TagFactory>(1).get(), CLSCTX_INPROC_SERVER, &inner), S_OK);
  ASSERT_EQ(CoRegisterClassObject(kCalc, make<TagFactory>(2, &kOther).get(), CLSCTX_INPROC_SERVER, &outer), S_OK);
  HRESULT result;
  EXPECT_EQ(create(kCalc, CLSCTX_INPROC_SERVER, &result)->tag(), 2);
  EXPECT_EQ(CoRevokeClassObject(outer), S_OK);
  EXPECT_EQ(CoRevokeClassObject(inner), S_OK);
}

TEST(ClassTable, RefusesWhatCantBeAFactory) {
  // Starts at 1 to show that a failed registration sets the cookie to 0.
  DWORD cookie = 1;
  EXPECT_EQ(CoRegisterClassObject(kCalc, make<Tagged>(1).get(), CLSCTX_INPROC_SERVER, &cookie), E_NOINTERFACE);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(CoRegisterClassObject(kCalc, make<TagFactory>(1).get(), CLSCTX_LOCAL_SERVER, &cookie), E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(kCalc, nullptr, CLSCTX_INPROC_SERVER, &cookie), E_INVALIDARG);
  EXPECT_EQ(CoRegisterClassObject(kCalc, make<TagFactory>(1).get(), CLSCTX_INPROC_SERVER, nullptr), E_INVALIDARG);
}

TEST(ClassTable, HandsOutTheFactoryItself) {
  const InterfacePtr<TagFactory> factory = make<TagFactory>(3);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kCalc, factory.get(), CLSCTX_INPROC_HANDLER, &cookie), S_OK);
  void* out = nullptr;
  ASSERT_EQ(CoGetClassObject(kCalc, CLSCTX_INPROC_HANDLER, IClassFactory::kIid, &out), S_OK);
  // The pointer is that of the registered object itself, with no wrapper in between.
  EXPECT_EQ(out, static_cast<IClassFactory*>(factory.get()));
  const auto held = InterfacePtr<IClassFactory>::adopt(static_cast<IClassFactory*>(out));
  // The factory was registered as a handler, so a request for a server doesn't match. The variable
  // can be reused here because held already owns the earlier reference.
  EXPECT_EQ(CoGetClassObject(kCalc, CLSCTX_INPROC_SERVER, IClassFactory::kIid, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST(ClassTable, RegistersRevokesAndCreatesFromManyThreadsAtOnce) {
  constexpr int kThreads = 4, kRounds = 200;
  DWORD lasting = 0;
  // This registration stays for the whole run, so each thread has a class it can count on while
  // registrations of kCalc come and go around it.
  ASSERT_EQ(CoRegisterClassObject(kOther, make<TagFactory>(9).get(), CLSCTX_INPROC_SERVER, &lasting), S_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int round = 0; round < kRounds; ++round) {
        DWORD cookie = 0;
        EXPECT_EQ(CoRegisterClassObject(kCalc, make<TagFactory>(t).get(), CLSCTX_INPROC_SERVER, &cookie), S_OK);
        HRESULT result;
        // Creates only from kOther. All threads register kCalc at once, so the tag it would give
        // depends on timing.
        EXPECT_EQ(create(kOther, CLSCTX_INPROC_SERVER, &result)->tag(), 9);
        EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  HRESULT result;
  create(kCalc, CLSCTX_INPROC_SERVER, &result);
  // Each round revoked its own cookie, so none of the 4 × 200 registrations may remain.
  EXPECT_EQ(result, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(CoRevokeClassObject(lasting), S_OK);
}

TEST(ProgIds, NameAClassWithoutRegardToCaseButOtherwiseExactly) {
  ASSERT_EQ(RegisterProgID(u"Test.Calc", kCalc), S_OK);
  CLSID found;
  EXPECT_EQ(CLSIDFromProgID(u"TEST.calc", &found), S_OK);
  EXPECT_EQ(found, kCalc);
  // The name differs only in case, so this replaces the class of the existing entry and adds no
  // second one.
  ASSERT_EQ(RegisterProgID(u"test.CALC", kOther), S_OK);
  EXPECT_EQ(CLSIDFromProgID(u"Test.Calc", &found), S_OK);
  EXPECT_EQ(found, kOther);

  for (const char16_t* missing : {u" Test.Calc", u"Test.Calc ", u"No.Such", u""}) {
    // Set to a real class before each lookup, so that a failed one is seen to clear it.
    found = kCalc;
    EXPECT_EQ(CLSIDFromProgID(missing, &found), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(found, CLSID());
  }
  EXPECT_EQ(RegisterProgID(u"", kCalc), E_INVALIDARG);
  EXPECT_EQ(RegisterProgID(nullptr, kCalc), E_INVALIDARG);
  EXPECT_EQ(CLSIDFromProgID(nullptr, &found), E_INVALIDARG);

  EXPECT_EQ(RevokeProgID(u"TEST.CALC"), S_OK);
  // The first call removed the single entry; the second finds nothing and reports it as S_FALSE,
  // which is not a failure code.
  EXPECT_EQ(RevokeProgID(u"Test.Calc"), S_FALSE);
  EXPECT_EQ(CLSIDFromProgID(u"Test.Calc", &found), REGDB_E_CLASSNOTREG);
}

InterfacePtr<IUnknown> active(const CLSID& clsid) {
  IUnknown* found = nullptr;
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &found), S_OK);
  // The reference returned by the lookup passes to the smart pointer, so a caller has nothing to
  // release.
  return InterfacePtr<IUnknown>::adopt(found);
}

TEST(RunningObjects, FindTheNewestRegistrationAndHoldItUntilRevoked) {
  const InterfacePtr<Tagged> first = make<Tagged>(1), second = make<Tagged>(2);
  DWORD a = 0, b = 0;
  ASSERT_EQ(RegisterActiveObject(first.get(), kCalc, ACTIVEOBJECT_STRONG, &a), S_OK);
  ASSERT_EQ(RegisterActiveObject(second.get(), kCalc, ACTIVEOBJECT_WEAK, &b), S_OK);
  EXPECT_NE(a, b);
  EXPECT_EQ(first->refcount(), 2);
  // The weak registration holds a reference too: both counts are 2.
  EXPECT_EQ(second->refcount(), 2);

  // The pointer from active is released at the end of this statement, so the counts checked next
  // show only the test's own reference and the table's.
  EXPECT_TRUE(is_same_object(active(kCalc).get(), static_cast<ITag*>(second.get())));

  ASSERT_EQ(RevokeActiveObject(b, nullptr), S_OK);
  EXPECT_EQ(second->refcount(), 1);
  EXPECT_TRUE(is_same_object(active(kCalc).get(), static_cast<ITag*>(first.get())));

  ASSERT_EQ(RevokeActiveObject(a, nullptr), S_OK);
  EXPECT_EQ(RevokeActiveObject(a, nullptr), E_INVALIDARG);
  auto* found = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(GetActiveObject(kCalc, nullptr, &found), MK_E_UNAVAILABLE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(first->refcount(), 1);
}

TEST(RunningObjects, RefuseBadArguments) {
  DWORD registration = 1;
  EXPECT_EQ(RegisterActiveObject(nullptr, kCalc, ACTIVEOBJECT_STRONG, &registration), E_INVALIDARG);
  EXPECT_EQ(registration, 0u);
  // The flag 2 is neither strong nor weak.
  EXPECT_EQ(RegisterActiveObject(make<Tagged>(1).get(), kCalc, 2, &registration), E_INVALIDARG);
  IUnknown* found = nullptr;
  int reserved = 0;
  // The reserved argument has to be null; a valid address is refused as well.
  EXPECT_EQ(GetActiveObject(kCalc, &reserved, &found), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject(kCalc, nullptr, nullptr), E_POINTER);
}

TEST(OleRunning, AcceptsAnyObject) {
  // Tagged offers nothing that could be started, and that counts as success.
  EXPECT_EQ(OleRun(make<Tagged>(1).get()), S_OK);
  EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

}  // namespace
}  // namespace vorn
