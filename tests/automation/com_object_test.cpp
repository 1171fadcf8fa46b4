#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/automation/com_creation.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/thread.h>
#include <vorn/values/primitives.h>

#include "automation/com_fixtures.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using test::Scripted;

/// Makes the described calculator of the fixtures.
class CalcFactory final : public Implements<CalcFactory, IClassFactory> {
 public:
  explicit CalcFactory(test::CalcLibrary& calc) : calc_(calc) {}

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    ++created;
    return make<Scripted>(false, calc_.calcInfo.get(), calc_.classInfo.get())->QueryInterface(iid, out);
  }
  HRESULT LockServer(bool) override { return S_OK; }

  int created = 0;

 private:
  test::CalcLibrary& calc_;
};

class COMObjects : public test::ProcessTest {
 protected:
  COMObjects() {
    EXPECT_EQ(CoRegisterClassObject(test::kCalcClsid, factory.get(), CLSCTX_INPROC_SERVER, &cookie_), S_OK);
    EXPECT_EQ(RegisterProgID(u"Test.Calc", test::kCalcClsid), S_OK);
  }
  ~COMObjects() override {
    RevokeProgID(u"Test.Calc");
    CoRevokeClassObject(cookie_);
  }

  static InterfacePtr<IValue> construct(std::vector<Value> values) {
    const auto type = create_instance_by_name<IType>(u"COMОбъект");
    EXPECT_TRUE(type);
    EXPECT_TRUE(type->hasCtor(static_cast<uint32_t>(values.size())));
    Arguments args;
    for (Value& v : values) args.push_back(&v);
    return type->ctor(args);
  }

  static Value call(IValue* object, const char16_t* method, std::vector<Value> values) {
    const auto context = query_context(object);
    Arguments args;
    for (Value& v : values) args.push_back(&v);
    Value result;
    EXPECT_TRUE(context->call(context->findMethod(method), &result, args));
    return result;
  }

  test::CalcLibrary calc;
  InterfacePtr<CalcFactory> factory = make<CalcFactory>(calc);

 private:
  DWORD cookie_ = 0;
};

TEST_F(COMObjects, TheConstructorCreatesARegisteredClassByProgID) {
  const auto calcValue = construct({Value(u"test.calc")});
  ASSERT_TRUE(calcValue);
  EXPECT_EQ(calcValue->getIType()->getCLSID(), kCOMObjectTypeId);
  EXPECT_TRUE(call(calcValue.get(), u"Sub", {Value(7), Value(2)}).equals(5));
  const auto access = query<ICOMObjectAccess>(calcValue.get());
  ASSERT_TRUE(access && access->getCOMType());
  EXPECT_EQ(access->getUnknown(), nullptr);
  EXPECT_EQ(query<IEventDescription>(calcValue.get())->findEvent(u"changed"), 0);
}

TEST_F(COMObjects, AnUnknownProgIDFailsAsAnUninstalledClass) {
  try {
    construct({Value(u"No.Such")});
    FAIL() << "created";
  } catch (const CtorException& e) {
    ASSERT_TRUE(e.inner());
    const auto* inner = e.inner()->exception()->as<COMException>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->reason(), REGDB_E_CLASSNOTREG);
  }
}

TEST_F(COMObjects, TheConstructorTakesOnlyStrings) {
  const auto textFor = [](size_t index) {
    try {
      ctor_parameter_type_mismatch(index);
    } catch (const CtorException& e) {
      return e.descr();
    }
    return WString();
  };
  struct Case {
    std::vector<Value> args;
    size_t wrong;
  };
  for (Case& c : std::vector<Case>{{{Value(5)}, 0}, {{Value(u"Test.Calc"), Value(5)}, 1}, {{Value(true)}, 0}}) {
    try {
      construct(c.args);
      ADD_FAILURE() << "created";
    } catch (const CtorException& e) {
      EXPECT_EQ(e.descr(), textFor(c.wrong));
    }
  }
}

TEST_F(COMObjects, SafeModeRefusesToCreateObjects) {
  current_thread()->setSafeMode(u"extension", true);
  EXPECT_THROW(construct({Value(u"Test.Calc")}), CtorException);
  EXPECT_THROW(get_com_value(u"", u"Test.Calc"), ContextException);
  current_thread()->setSafeMode(u"extension", false);
  EXPECT_EQ(factory->created, 0);
  construct({Value(u"Test.Calc")});
  EXPECT_EQ(factory->created, 1);
}

TEST_F(COMObjects, OnlyThisProcessesObjectsCanBeReached) {
  EXPECT_THROW(create_com_value(test::kCalcClsid, u"elsewhere"), COMException);
  try {
    create_com_value(WString(u"Test.Calc"), u"elsewhere");
  } catch (const COMException& e) {
    EXPECT_EQ(e.reason(), E_NOTIMPL);
  }
  try {
    get_com_value(u"file.calc", u"   ");
  } catch (const COMException& e) {
    EXPECT_EQ(e.reason(), E_NOTIMPL);
  }
  try {
    get_com_value(u"", u"No.Such");
  } catch (const COMException& e) {
    EXPECT_EQ(e.reason(), REGDB_E_CLASSNOTREG);
  }
  const auto made = get_com_value(u"", u"  Test.Calc ");
  EXPECT_TRUE(call(made.get(), u"Sub", {Value(3), Value(1)}).equals(2));
}

TEST_F(COMObjects, FindsTheRunningObjectOfAClass) {
  const auto running = make<Scripted>();
  DWORD registration = 0;
  ASSERT_EQ(RegisterActiveObject(static_cast<IDispatch*>(running.get()), test::kCalcClsid, ACTIVEOBJECT_STRONG,
                                 &registration),
            S_OK);
  const auto found = get_active_com_value(u"Test.Calc");
  EXPECT_EQ(found->getDataPtr(), static_cast<IDispatch*>(running.get()));
  RevokeActiveObject(registration, nullptr);
  EXPECT_THROW(get_active_com_value(u"Test.Calc"), COMException);
}

TEST_F(COMObjects, OneObjectIdentityHasOneValueWhileItLives) {
  const auto object = make<Scripted>();
  const auto a = dispatch_to_value(object.get(), true);
  const auto b = unknown_to_value(static_cast<IProvideClassInfo*>(object.get()), true);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(dispatch_to_value(nullptr, true), nullptr);
  const IValue* first = a.get();
  VARIANT v;
  v.vt = VT_DISPATCH;
  v.pdispVal = object.get();
  Value converted;
  variant_to_value(v, converted);
  EXPECT_EQ(converted._getIValue(), first);
}

TEST_F(COMObjects, AValueMadeFromAnUnknownCallsItsDispatch) {
  const auto object = make<Scripted>(false, calc.calcInfo.get(), calc.classInfo.get());
  VARIANT v;
  v.vt = VT_UNKNOWN;
  v.punkVal = static_cast<IProvideClassInfo*>(object.get());
  Value converted;
  variant_to_value(v, converted);
  const auto access = query<ICOMObjectAccess>(converted._getIValue());
  ASSERT_TRUE(access);
  EXPECT_EQ(access->getUnknown(), v.punkVal);
  EXPECT_TRUE(access->getCOMType());
  EXPECT_TRUE(call(converted._getIValue(), u"Sub", {Value(9), Value(4)}).equals(5));
}

TEST_F(COMObjects, NamesItselfInTheScriptLanguageAndReadsBackAsUndefined) {
  const auto value = dispatch_to_value(make<Scripted>().get(), true);
  WString text;
  ASSERT_TRUE(value->getString(text));
  EXPECT_EQ(text, u"COMObject");
  process().setScriptVariant(kRussian);
  value->getString(text);
  EXPECT_EQ(text, u"COMОбъект");
  IType* type = value->getIType();
  type->getString(text);
  EXPECT_EQ(text, load_own_wstring("IDS_TYPE_PRESENTATION_COMOBJECT"));
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(query<IValueDeserializer>(type)->deserialize(nullptr).get(), create_undefined_value());
  EXPECT_EQ(query<IEventDescription>(value.get())->findEvent(u"Changed"), kNoMember);
  const auto empty = type->createIValue();
  EXPECT_EQ(query_context(empty)->getNProps(), 0);
}

TEST_F(COMObjects, ExternalObjectIsATypeWithoutValues) {
  for (const char16_t* name : {u"ExternalObject", u"ВнешнийОбъект"}) {
    const auto type = create_instance_by_name<IType>(name);
    ASSERT_TRUE(type) << "by its name";
    EXPECT_EQ(type->getCLSID(), kExternalObjectTypeId);
    EXPECT_FALSE(type->hasCtor(0));
    EXPECT_FALSE(type->hasCtor(1));
    EXPECT_EQ(type->createIValue(), nullptr);
    EXPECT_EQ(type->getTypeCode(), TypeCode::Object);
  }
}

TEST_F(COMObjects, AReleaseRacingALookUpNeverHandsOutADeadValue) {
  const auto object = make<Scripted>();
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      SharedPtr<CallingThread>::make(&rootProcess(), &process())->call([&] {
        for (int i = 0; i < kRounds; ++i) {
          const auto value = dispatch_to_value(object.get(), false);
          if (value->getDataPtr() != static_cast<IDispatch*>(object.get())) ++wrong;
        }
      });
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace vorn
