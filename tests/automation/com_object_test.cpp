/*
 * Checks how COM objects become script values and go back to automation, covering creation,
 * identity, events, enumeration and refusals. The COMObjects fixture registers a factory under the
 * calculator's class id and ProgID, so construct() goes through the script type to that factory
 * and wraps the described object it makes. call() then runs a method of the value by name. For
 * events and loops, Eventful plays the COM side: fire() notifies the connected sinks, and a
 * Listener notes what arrives. Counts of created objects, sinks and references show whether
 * something was made too early or left behind.
 */
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/automation/com_creation.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions.h>
#include <vorn/host/settings/unsafe_operations.h>
#include <vorn/ole/owned.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/security_context.h>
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
  // Keeps a plain reference, so the library must outlive the factory and any call that reaches it.
  explicit CalcFactory(test::CalcLibrary& calc) : calc_(calc) {}

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // Counted after the aggregation check and before the interface is requested. A count of 0
    // therefore tells a test that a refusal came before the factory was asked to make an object.
    ++created;
    // The temporary pointer holds one reference and QueryInterface adds the caller's. If the
    // interface is not supported, the new object dies at the end of this statement.
    return make<Scripted>(false, calc_.calcInfo.get(), calc_.classInfo.get())->QueryInterface(iid, out);
  }
  HRESULT LockServer(bool) override { return S_OK; }

  int created = 0;

 private:
  test::CalcLibrary& calc_;
};

/// The sink interface of the calculator's events.
struct ICalcEventsSink : IDispatch {
  // The sink adds no methods to IDispatch: events arrive through Invoke, and the id alone sets
  // this interface apart.
  static constexpr GUID kIid = test::kCalcEventsIid;
};

/// Walks the numbers 1, 2 and 3.
class Items final : public Implements<Items, IEnumVARIANT> {
 public:
  // A short batch ends with S_FALSE: asking for two at a time gives 1 and 2 with S_OK, then 3 with
  // S_FALSE and a fetched count of 1. `fetched` may be null. Slots are overwritten without being
  // cleared, so they must not own anything.
  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    ULONG given = 0;
    for (; given < count && next_ <= kLast; ++given) {
      items[given].vt = VT_I4;
      items[given].lVal = next_++;
    }
    if (fetched) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    next_ += static_cast<int32_t>(count);
    // Position 4 means that the walk has just ended, and reaching it still counts as success. From
    // the start, Skip(3) gives S_OK and Skip(4) gives S_FALSE.
    return next_ <= kLast + 1 ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 1;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

 private:
  static constexpr int32_t kLast = 3;
  int32_t next_ = 1;
};

/// The described calculator with a connection point for its events and an enumerator of its elements.
class Eventful final : public Implements<Eventful, IDispatch, IProvideClassInfo, ConnectionPoints<ICalcEventsSink>> {
 public:
  explicit Eventful(test::CalcLibrary& calc) : calc_(calc) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    *out = InterfacePtr<ITypeInfo>(calc_.calcInfo).detach();
    return S_OK;
  }
  HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, const IID&, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
    // The enumerator is the one member that can be called here; the calculator members exist in
    // the type information only.
    if (id != DISPID_NEWENUM) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_UNKNOWN;
    // Detaching leaves the enumerator's single reference with the result, so the caller releases
    // it by clearing the variant.
    result->punkVal = make<Items>().detach();
    return S_OK;
  }
  HRESULT GetClassInfo(ITypeInfo** out) override {
    *out = InterfacePtr<ITypeInfo>(calc_.classInfo).detach();
    return S_OK;
  }

  // Calls the connected sinks one after another on the calling thread, so what a Listener heard
  // can be read as soon as this returns.
  void fire(int32_t number) {
    connectionPoint<ICalcEventsSink>().forEachSink<ICalcEventsSink>([&](ICalcEventsSink& sink) {
      VARIANT argument;
      argument.vt = VT_I4;
      argument.lVal = number;
      // One positional argument and no named ones. The sink must cope with null for the result,
      // the exception record and the argument index.
      DISPPARAMS params{&argument, nullptr, 1, 0};
      sink.Invoke(test::kChangedId, IID{}, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    });
  }

  int sinks() {
    IEnumConnections* raw = nullptr;
    connectionPoint<ICalcEventsSink>().EnumConnections(&raw);
    const auto connections = InterfacePtr<IEnumConnections>::adopt(raw);
    int count = 0;
    CONNECTDATA data{};
    while (connections->Next(1, &data, nullptr) == S_OK) {
      // The connection data comes with a reference to the sink. Without this release, counting
      // would itself keep sinks alive.
      data.pUnk->Release();
      ++count;
    }
    return count;
  }

 private:
  test::CalcLibrary& calc_;
};

/// Records the values of the events it handles.
class Listener final : public ScriptObject<Listener> {
 public:
  static const TypeTable kType;

  std::vector<int32_t> heard;

 private:
  // Numeric is the type that the value can be read into; the numbers fired in the tests are small
  // and whole, so the cast loses nothing.
  void onChanged(const GenericValue& value) {
    Numeric number;
    value.getNumeric(number);
    heard.push_back(static_cast<int32_t>(number));
  }
};

// Stands outside the class, where the initialiser of a static member may still name the private
// handler. Its one required parameter matches the single argument that fire() sends.
constinit const TypeTable Listener::kType{
    .name = {u"CalcListener"},
    .id = "6f0d1a20-3b44-4c55-8d66-7e8899aabb30"_guid,
    .methods = {{{u"OnChanged"}, procedure<&Listener::onChanged>, {required({u"Value"})}}},
};
const ScriptClass<Listener> kListenerClass;

/// A COMObject that holds no object.
InterfacePtr<IValue> empty_com_object() { return create_instance_by_name<IType>(u"COMObject")->createIValue(); }

InterfacePtr<IContext_> context_of(const InterfacePtr<Listener>& listener) {
  return query<IContext_>(static_cast<IValue*>(listener.get()));
}

class COMObjects : public test::ProcessTest {
 protected:
  COMObjects() {
    // The factory member is already made at this point, since member initialisers run before the
    // constructor body.
    EXPECT_EQ(CoRegisterClassObject(test::kCalcClsid, factory.get(), CLSCTX_INPROC_SERVER, &cookie_), S_OK);
    EXPECT_EQ(RegisterProgID(u"Test.Calc", test::kCalcClsid), S_OK);
  }
  ~COMObjects() override {
    // The registrations would otherwise outlast the fixture, while the factory refers to a library
    // that is destroyed with it.
    RevokeProgID(u"Test.Calc");
    CoRevokeClassObject(cookie_);
  }

  // The constructor gets pointers to the values, so they must stay where they are until it
  // returns; taking the vector by value ensures that. The type is looked up by its Russian name.
  static InterfacePtr<IValue> construct(std::vector<Value> values) {
    const auto type = create_instance_by_name<IType>(u"COMОбъект");
    EXPECT_TRUE(type);
    EXPECT_TRUE(type->hasCtor(static_cast<uint32_t>(values.size())));
    Arguments args;
    for (Value& v : values) args.push_back(&v);
    return type->ctor(args);
  }

  // Expects the call to succeed, so it suits methods that are known to work. A test of a failing
  // call needs another way in.
  static Value call(IValue* object, const char16_t* method, std::vector<Value> values) {
    const auto context = query_context(object);
    Arguments args;
    for (Value& v : values) args.push_back(&v);
    Value result;
    EXPECT_TRUE(context->call(context->findMethod(method), &result, args));
    return result;
  }

  // Must be declared before the factory, whose initialiser takes a reference to it.
  test::CalcLibrary calc;
  InterfacePtr<CalcFactory> factory = make<CalcFactory>(calc);

 private:
  DWORD cookie_ = 0;
};

TEST_F(COMObjects, TheConstructorCreatesARegisteredClassByProgID) {
  // The ProgID was registered as "Test.Calc", so this also shows that its case does not matter.
  const auto calcValue = construct({Value(u"test.calc")});
  ASSERT_TRUE(calcValue);
  EXPECT_EQ(calcValue->getIType()->getCLSID(), kCOMObjectTypeId);
  EXPECT_TRUE(call(calcValue.get(), u"Sub", {Value(7), Value(2)}).equals(5));
  const auto access = query<ICOMObjectAccess>(calcValue.get());
  ASSERT_TRUE(access && access->getCOMType());
  // A value created by name keeps no separate unknown, unlike one converted from VT_UNKNOWN, which
  // gives back the pointer it was made from.
  EXPECT_EQ(access->getUnknown(), nullptr);
  EXPECT_EQ(query<IEventDescription>(calcValue.get())->findEvent(u"changed"), 0);
}

TEST_F(COMObjects, AnUnknownProgIDFailsAsAnUninstalledClass) {
  try {
    construct({Value(u"No.Such")});
    FAIL() << "created";
  } catch (const CtorException& e) {
    // The failure has two layers: the constructor's own exception outside, and the COMException
    // that carries the HRESULT inside.
    ASSERT_TRUE(e.inner());
    const auto* inner = e.inner()->exception()->as<COMException>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->reason(), REGDB_E_CLASSNOTREG);
  }
}

TEST_F(COMObjects, TheConstructorTakesOnlyStrings) {
  // Raises the same mismatch itself to obtain the expected text, so the test does not depend on
  // the wording or language of the message.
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
  // The second number is the zero-based index of the first argument that is not a string:
  // {"Test.Calc", 5} gives 1, while {5, 5} gives 0 because the first mismatch is the one reported.
  for (Case& c : std::vector<Case>{
           {{Value(5)}, 0}, {{Value(u"Test.Calc"), Value(5)}, 1}, {{Value(true)}, 0}, {{Value(5), Value(5)}, 0}}) {
    try {
      construct(c.args);
      ADD_FAILURE() << "created";
    } catch (const CtorException& e) {
      EXPECT_EQ(e.descr(), textFor(c.wrong));
    }
  }
}

TEST_F(COMObjects, TheUnsafeOperationGuardRefusesToAttachTheObjectOfGuardedCode) {
  ExecModuleSecurityContext guarded;
  guarded.protection = 1;
  guarded.scope = 1;
  guarded.moduleIdentity = "mod";
  guarded.moduleName = u"Tools";
  current_thread()->setExecModuleSecurityContext(&guarded);
  // The thread holds a pointer to a local object. This guard is declared after that object, so it
  // runs first and clears the pointer even when the test leaves early.
  const ScopeExit unguard([] { current_thread()->setExecModuleSecurityContext(nullptr); });
  try {
    construct({Value(u"Test.Calc")});
    ADD_FAILURE() << "created";
  } catch (const InteractiveSecurityException& e) {
    EXPECT_EQ(e.action(), UnsafeAction::AttachBinary);
    EXPECT_NE(e.descr().view().find(u"Test.Calc"), std::u16string_view::npos) << test::utf8(e.descr());
  }
  EXPECT_EQ(factory->created, 0);
}

TEST_F(COMObjects, SafeModeRefusesToCreateObjects) {
  current_thread()->setSafeMode(u"extension", true);
  // The two ways in wrap the refusal differently: the constructor raises CtorException and
  // get_com_value raises ContextException.
  EXPECT_THROW(construct({Value(u"Test.Calc")}), CtorException);
  EXPECT_THROW(get_com_value(u"", u"Test.Calc"), ContextException);
  current_thread()->setSafeMode(u"extension", false);
  EXPECT_EQ(factory->created, 0);
  // The same call works once the mode is lifted, which shows that the mode caused the refusals and
  // not a faulty registration.
  construct({Value(u"Test.Calc")});
  EXPECT_EQ(factory->created, 1);
}

/// The HRESULT of the COMException that `reach` raises, directly or as the inner exception of a CtorException; S_OK
/// when it raises nothing.
template <class Reach>
HRESULT raised(Reach reach) {
  try {
    reach();
  } catch (const COMException& e) {
    return e.reason();
  } catch (const CtorException& e) {
    const auto* inner = e.inner() ? e.inner()->exception()->as<COMException>() : nullptr;
    // A CtorException without a COMException inside gives E_UNEXPECTED, so it cannot be mistaken
    // for success or for one of the expected codes.
    return inner ? inner->reason() : E_UNEXPECTED;
  }
  return S_OK;
}

TEST_F(COMObjects, OnlyThisProcessesObjectsCanBeReached) {
  // Naming another computer is refused in the same way by class id, by ProgID and through the
  // script constructor.
  EXPECT_EQ(raised([] { create_com_value(test::kCalcClsid, u"elsewhere"); }), E_NOTIMPL);
  EXPECT_EQ(raised([] { create_com_value(WString(u"Test.Calc"), u"elsewhere"); }), E_NOTIMPL);
  EXPECT_EQ(raised([] { construct({Value(u"Test.Calc"), Value(u"elsewhere")}); }), E_NOTIMPL);
  EXPECT_EQ(raised([] { create_com_value(WString(u"Test.Calc "), u""); }), REGDB_E_CLASSNOTREG) << "not trimmed";
  EXPECT_EQ(raised([] { get_com_value(u"file.calc", u"   "); }), E_NOTIMPL);
  EXPECT_EQ(raised([] { get_com_value(u"file.calc", u"Test.Calc"); }), E_NOTIMPL);
  EXPECT_EQ(raised([] { get_com_value(u"", u"No.Such"); }), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(factory->created, 0);
  // Unlike create_com_value, this function ignores blanks around the class name, so the padded
  // ProgID is found.
  const auto made = get_com_value(u"", u"  Test.Calc ");
  EXPECT_TRUE(call(made.get(), u"Sub", {Value(3), Value(1)}).equals(2));
  EXPECT_EQ(construct({Value(u"Test.Calc"), Value(u"")})->getIType()->getCLSID(), kCOMObjectTypeId);
}

TEST_F(COMObjects, FindsTheRunningObjectOfAClass) {
  const auto running = make<Scripted>();
  DWORD registration = 0;
  // The same cast is used here and in the comparison below, because the interfaces of one object
  // can have different addresses. The strong registration holds a reference of its own until it is
  // revoked.
  ASSERT_EQ(RegisterActiveObject(static_cast<IDispatch*>(running.get()), test::kCalcClsid, ACTIVEOBJECT_STRONG,
                                 &registration),
            S_OK);
  const auto found = get_active_com_value(u"Test.Calc");
  EXPECT_EQ(found->getDataPtr(), static_cast<IDispatch*>(running.get()));
  RevokeActiveObject(registration, nullptr);
  // The object and its value are both still alive here, so the lookup depends on the registration
  // and does not fall back on an existing value.
  EXPECT_THROW(get_active_com_value(u"Test.Calc"), COMException);
}

TEST_F(COMObjects, OneObjectIdentityHasOneValueWhileItLives) {
  const auto object = make<Scripted>();
  // The object is entered through two different interfaces. Getting one value for both means that
  // the object's identity decides, not the pointer that was passed in.
  const auto a = dispatch_to_value(object.get(), true);
  const auto b = unknown_to_value(static_cast<IProvideClassInfo*>(object.get()), true);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(dispatch_to_value(nullptr, true), nullptr);
  const IValue* first = a.get();
  // The variant borrows the pointer without adding a reference, so it must not be cleared.
  VARIANT v;
  v.vt = VT_DISPATCH;
  v.pdispVal = object.get();
  Value converted;
  variant_to_value(v, converted);
  // `a` and `b` still hold the value at this point, which is why the conversion must find it and
  // not make a second one.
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
  // The pointer comes back exactly as it was passed in, while the type and the call below show
  // that the value also found the object's IDispatch.
  EXPECT_EQ(access->getUnknown(), v.punkVal);
  EXPECT_TRUE(access->getCOMType());
  EXPECT_TRUE(call(converted._getIValue(), u"Sub", {Value(9), Value(4)}).equals(5));
}

TEST_F(COMObjects, NamesItselfInTheScriptLanguageAndReadsBackAsUndefined) {
  // The temporary object pointer is gone after this statement, so the value alone keeps the object
  // alive.
  const auto value = dispatch_to_value(make<Scripted>().get(), true);
  WString text;
  ASSERT_TRUE(value->getString(text));
  EXPECT_EQ(text, u"COMObject");
  // The value stays the same while the script language changes, so its name has to be worked out
  // when asked for and not when the value is made.
  process().setScriptVariant(kRussian);
  value->getString(text);
  EXPECT_EQ(text, u"COMОбъект");
  IType* type = value->getIType();
  type->getString(text);
  EXPECT_EQ(text, load_own_wstring("IDS_TYPE_PRESENTATION_COMOBJECT"));
  EXPECT_FALSE(text.empty());
  // Null is enough as the source, because reading back gives the undefined value without needing
  // any stored data.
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
    // A caller that makes values from a type must be ready for null: this type can be found by
    // name and still has no values.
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
      // A std::thread is unknown to the runtime, so the work runs inside a CallingThread tied to
      // the process.
      SharedPtr<CallingThread>::make(&rootProcess(), &process())->call([&] {
        for (int i = 0; i < kRounds; ++i) {
          // The value is dropped at the end of the round, so while four threads make 800 lookups
          // in total, one may release the last reference just as another asks for the same object.
          const auto value = dispatch_to_value(object.get(), false);
          if (value->getDataPtr() != static_cast<IDispatch*>(object.get())) ++wrong;
        }
      });
    });
  }
  // Joining comes before the check and before `object` goes out of scope, since the threads use
  // both by reference.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(COMObjects, EventsReachTheAttachedProceduresThroughOneConnection) {
  const auto object = make<Eventful>(calc);
  const auto value = dispatch_to_value(object.get(), true);
  const auto events = query<IEventSource>(value.get());
  ASSERT_TRUE(events);
  const int32_t changed = events->findEvent(u"CHANGED");
  ASSERT_EQ(changed, 0);
  const auto first = make<Listener>();
  const auto second = make<Listener>();
  events->attachHandler(changed, context_of(first).get(), 0);
  events->attachHandler(changed, context_of(second).get(), 0);
  // Two handlers share one sink; a connection for each handler would give 2 here.
  EXPECT_EQ(object->sinks(), 1);
  object->fire(5);
  EXPECT_EQ(first->heard, std::vector<int32_t>{5});
  EXPECT_TRUE(second->heard.empty()) << "only the first handler runs";
  events->detachHandler(changed, context_of(first).get(), 0);
  // The second handler still needs the connection. It closes with the last handler, and the count
  // falls to 0 below.
  EXPECT_EQ(object->sinks(), 1);
  events->detachHandler(changed, context_of(second).get(), 0);
  EXPECT_EQ(object->sinks(), 0);
}

TEST_F(COMObjects, TheNextValueOfAnObjectTakesOverTheConnectionOfADeadOne) {
  const auto object = make<Eventful>(calc);
  const auto listener = make<Listener>();
  // The value is a temporary and dies at the end of this statement, yet the handler that was
  // attached through it must go on hearing events.
  query<IEventSource>(dispatch_to_value(object.get(), true).get())->attachHandler(0, context_of(listener).get(), 0);
  EXPECT_EQ(object->sinks(), 1) << "the sink stays advised";
  object->fire(7);
  EXPECT_EQ(listener->heard, std::vector<int32_t>{7});
  // This is a new value for the same object. It must have taken over the old connection and its
  // handler, or there would be nothing to detach and the count would stay at 1.
  query<IEventSource>(dispatch_to_value(object.get(), true).get())->detachHandler(0, context_of(listener).get(), 0);
  EXPECT_EQ(object->sinks(), 0);
}

TEST_F(COMObjects, AnObjectWithoutTypeInformationTakesNoHandlers) {
  const auto object = make<Scripted>();
  const auto events = query<IEventSource>(dispatch_to_value(object.get(), true).get());
  const auto listener = make<Listener>();
  // Event 0 does not exist here, as the object has no events, so attaching and detaching must pass
  // without effect.
  events->attachHandler(0, context_of(listener).get(), 0);
  events->detachHandler(0, context_of(listener).get(), 0);
  EXPECT_EQ(events->getNEvents(), 0);
}

TEST_F(COMObjects, LoopsOverTheElementsOfTheObjectsEnumerator) {
  const auto value = dispatch_to_value(make<Eventful>(calc).get(), true);
  IEnumValue* raw = nullptr;
  query<IEnumValueSource>(value.get())->createEnumerator(&raw);
  const auto items = InterfacePtr<IEnumValue>::adopt(raw);
  ASSERT_TRUE(items);
  std::vector<int32_t> seen;
  for (Value item; items->next(item);) {
    Numeric number;
    item.getNumeric(number);
    seen.push_back(static_cast<int32_t>(number));
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3}));
  const auto without = dispatch_to_value(make<Scripted>().get(), true);
  // `items` took over the first enumerator, so the pointer can be reused. It must be overwritten
  // with null, because Scripted has no case for DISPID_NEWENUM and refuses it.
  query<IEnumValueSource>(without.get())->createEnumerator(&raw);
  EXPECT_EQ(raw, nullptr);
}

TEST_F(COMObjects, AValueGoesBackToAutomationAsItsOwnObject) {
  const auto object = make<Scripted>();
  const Value value(dispatch_to_value(object.get(), true));
  OwnedVariant held;
  // Refers to the variant inside `held`, so the checks after a later held.out() read the new
  // content through the same name.
  VARIANT& v = held.get();
  value_to_variant_val(value, v);
  EXPECT_EQ(v.vt, VT_DISPATCH);
  EXPECT_EQ(v.pdispVal, static_cast<IDispatch*>(object.get()));
  Value back;
  variant_to_value(v, back);
  EXPECT_EQ(back._getIValue(), value._getIValue());

  const auto items = make<Items>();
  // Items offers no IDispatch, so its value goes back as VT_UNKNOWN, where Scripted came back as
  // VT_DISPATCH.
  const Value unknown(unknown_to_value(items.get(), true));
  value_to_variant_val(unknown, *held.out());
  EXPECT_EQ(v.vt, VT_UNKNOWN);
  EXPECT_EQ(v.punkVal, static_cast<IUnknown*>(items.get()));

  // A value that holds no object still keeps its kind: it becomes VT_DISPATCH with a null pointer,
  // not an empty variant.
  value_to_variant_val(Value(empty_com_object()), *held.out());
  EXPECT_EQ(v.vt, VT_DISPATCH);
  EXPECT_EQ(v.pdispVal, nullptr);
}

/// Makes objects that answer no IDispatch, and keeps the last one to see that it is let go.
class BareFactory final : public Implements<BareFactory, IClassFactory> {
 public:
  explicit BareFactory(test::CalcLibrary& calc) : calc_(calc) {}

  HRESULT CreateInstance(IUnknown*, const IID& iid, void** out) override {
    // A CalcFactory serves as the created object simply because it has no IDispatch. This pointer
    // keeps its own reference, so the object can be examined after the creation has failed.
    made = make<CalcFactory>(calc_);
    return made->QueryInterface(iid, out);
  }
  HRESULT LockServer(bool) override { return S_OK; }

  InterfacePtr<CalcFactory> made;

 private:
  test::CalcLibrary& calc_;
};

TEST_F(COMObjects, NumbersTheTypesMembersFirstWhateverItIsAskedFirst) {
  // `listed` is the number of properties, and of methods, that an extensible object lists after the type's.
  using Question = std::function<void(IContext_&, IContextDef&, int32_t listed)>;
  // The questions are put to a new object and value in turn, so that every one of them gets to be
  // the first request.
  const Question questions[] = {
      [](IContext_& c, IContextDef& def, int32_t listed) { EXPECT_EQ(c.findProp(u"Echo"), def.getNProps() + listed); },
      [](IContext_& c, IContextDef& def, int32_t) { EXPECT_EQ(c.findMethod(u"Grow"), def.getNMethods()); },
      [](IContext_& c, IContextDef& def, int32_t) {
        EXPECT_EQ(c.getPropName(0, kEnglish), def.getPropName(0, kEnglish));
      },
      [](IContext_& c, IContextDef& def, int32_t) {
        const int32_t sub = def.findMethod(u"Sub");
        EXPECT_EQ(c.getNParams(sub), def.getNParams(sub));
        EXPECT_TRUE(c.hasRetVal(sub));
      },
      [](IContext_& c, IContextDef& def, int32_t listed) { EXPECT_EQ(c.getNProps(), def.getNProps() + listed); },
  };
  for (const bool extensible : {false, true}) {
    for (const Question& ask : questions) {
      const auto object = make<Scripted>(extensible, calc.calcInfo.get(), calc.classInfo.get());
      const auto value = dispatch_to_value(object.get(), true);
      const auto def = query<IContextDef>(query<ICOMObjectAccess>(value.get())->getCOMType());
      ASSERT_TRUE(def);
      const auto context = query_context(value);
      // An extensible object lists one property, Width, and one method, Grow, hence 1. Width then
      // takes the first number after the type's properties, and Echo, which is not listed, takes
      // the next. Without the listing Echo comes directly after the type's.
      ask(*context, *def, extensible ? 1 : 0);
      if (extensible) {
        EXPECT_EQ(context->findProp(u"Width"), def->getNProps());
      }
    }
  }
}

TEST_F(COMObjects, AnObjectWithoutDispatchHoldsOnlyItsUnknown) {
  const auto bare = make<CalcFactory>(calc);
  const auto value = unknown_to_value(bare.get(), true);
  const auto access = query<ICOMObjectAccess>(value.get());
  ASSERT_TRUE(access);
  EXPECT_EQ(access->getUnknown(), static_cast<IUnknown*>(bare.get()));
  EXPECT_EQ(access->getDispatch(), nullptr);
  EXPECT_EQ(access->getCOMType(), nullptr);
  EXPECT_EQ(query_context(value)->getNMethods(), 0);
  IEnumValue* elements = nullptr;
  query<IEnumValueSource>(value.get())->createEnumerator(&elements);
  EXPECT_EQ(elements, nullptr);

  // Hides the fixture's member of the same name for the rest of this test.
  const auto factory = make<BareFactory>(calc);
  const CLSID bareClsid = "5a0c6e2d-91b4-4f37-8e15-2d6b7c90a1f3"_guid;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(bareClsid, factory.get(), CLSCTX_INPROC_SERVER, &cookie), S_OK);
  ASSERT_EQ(RegisterProgID(u"Test.Bare", bareClsid), S_OK);
  // The class is found and its object is made, so the failure is about the missing interface and
  // not about registration.
  EXPECT_EQ(raised([] { construct({Value(u"Test.Bare")}); }), E_NOINTERFACE);
  ASSERT_TRUE(factory->made);
  // AddRef returns the new count: one reference held by `made` plus this one gives 2. A reference
  // left over from the failed creation would give 3. The Release below takes the extra one back.
  EXPECT_EQ(factory->made->AddRef(), 2u) << "the created object is let go";
  factory->made->Release();
  // The fixture withdraws only its own registration, so this one is undone here, while the local
  // factory still exists.
  RevokeProgID(u"Test.Bare");
  CoRevokeClassObject(cookie);
}

}  // namespace
}  // namespace vorn
