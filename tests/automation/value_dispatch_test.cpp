#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/excepinfo.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/automation/type_library_builder.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>
#include <vorn/scom/events.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type.h>

#include "automation/variants.h"
#include "support/process_test.h"

namespace vorn {
namespace {

/// Where the last call of Probe.Sum ran.
SCOM_ProcessData* g_sumProcess = nullptr;

/// Two methods, one property and the elements 1, 2 and 3.
class Probe final : public ScriptObject<Probe, IEnumValueSource> {
 public:
  static const TypeTable kType;

  Probe() {
    for (int32_t n : {1, 2, 3}) items_->insert(items_->count(), Value(n));
  }

  void createEnumerator(IEnumValue** out) override { query<IEnumValueSource>(items_)->createEnumerator(out); }
  bool getString(WString& out) override {
    out = u"probe";
    return true;
  }

 private:
  Numeric sum(const GenericValue& a, const GenericValue& b, const GenericValue& c) const {
    g_sumProcess = current_process_data();
    Numeric x, y, z;
    a.getNumeric(x), b.getNumeric(y), c.getNumeric(z);
    return x + y + z;
  }
  void rename(GenericValue& name) {
    WString text;
    name.getString(text);
    if (text == u"old") name.assign(Value(u"new"));
    if (text == u"fail") throw ContextException(WString(u"boom"));
    if (text == u"stop") throw ThreadDeath{};
    if (const auto array = query<ICOMSafeArray>(name.getIValue())) array->redim(0, 5);
  }
  Value level() const { return level_; }
  void setLevel(const GenericValue& value) { level_ = Value(value); }

  InterfacePtr<IValueArray> items_ = create_value_array();
  Value level_;
};

constinit const TypeTable Probe::kType{
    .name = {u"DispatchProbe"},
    .id = "c0a5e8d1-4b7f-4f1e-9a3d-7e61b2c4d901"_guid,
    .properties = {{{u"Level", u"Уровень"}, {}, getter<&Probe::level>, setter<&Probe::setLevel>}},
    .methods = {{{u"Sum", u"Сумма"},
                 function<&Probe::sum>,
                 {required({u"A"}), required({u"B"}), optional({u"C"}, {}, 100)}},
                {{u"Rename"}, procedure<&Probe::rename>, {required({u"Name"})}}},
};
/// Lets the probe be described to clients.
class ProbeType final : public ScriptTypeWith<ProbeType, IExportableType> {
 public:
  using ScriptTypeWith::ScriptTypeWith;
};
const ScriptClass<Probe, ProbeType> kProbeClass;

constexpr DISPID kSum = 1;
constexpr DISPID kRename = 2;
constexpr DISPID kLevel = 100001;

/// An Invoke with the arguments in the order in which a caller lists them.
/// An Invoke's outcome; the texts of its EXCEPINFO are the call's own.
struct Call {
  HRESULT hr;
  UINT argError;
  EXCEPINFO exception;
  OwnedBstr source;
  OwnedBstr description;
};

Call invoke(IDispatch* object, DISPID member, WORD flags, std::vector<VARIANT*> arguments, VARIANT* result = nullptr,
            std::vector<DISPID> names = {}) {
  std::vector<VARIANT> listed;
  for (auto at = arguments.rbegin(); at != arguments.rend(); ++at) listed.push_back(**at);
  DISPPARAMS params{listed.data(), names.data(), static_cast<UINT>(listed.size()), static_cast<UINT>(names.size())};
  Call call{S_OK, 0xABCD, EXCEPINFO{}, {}, {}};
  call.hr = object->Invoke(member, kNullGuid, 0, flags, &params, result, &call.exception, &call.argError);
  call.source = OwnedBstr(call.exception.bstrSource);
  call.description = OwnedBstr(call.exception.bstrDescription);
  // Arguments by reference were changed through their pointers; those by value belong to the caller.
  return call;
}

DISPID id_of(IDispatch* object, const char16_t* name) {
  auto* text = const_cast<char16_t*>(name);
  DISPID id = 0;
  EXPECT_EQ(object->GetIDsOfNames(kNullGuid, &text, 1, 0, &id), S_OK) << std::u16string_view(name).size();
  return id;
}

std::u16string text_of(BSTR s) { return std::u16string(bstr_view(s)); }

class ValueDispatchTest : public test::ProcessTest {
 protected:
  InterfacePtr<IDispatch> probe() { return value_to_dispatch(make<Probe>().get()); }
};

TEST_F(ValueDispatchTest, ServesAnArrayAndGivesItBack) {
  const auto array = query<IValue>(create_value_array());
  const auto served = value_to_dispatch(array.get());
  OwnedVariant five = test::number(5);
  EXPECT_EQ(invoke(served.get(), id_of(served.get(), u"Add"), DISPATCH_METHOD, {&five.get()}).hr, S_OK);
  OwnedVariant countHolder;
  VARIANT& count = countHolder.get();
  EXPECT_EQ(invoke(served.get(), id_of(served.get(), u"Count"), DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &count).hr,
            S_OK);
  EXPECT_EQ(count.vt, VT_I4);
  EXPECT_EQ(count.lVal, 1);

  EXPECT_EQ(dispatch_to_value(served.get()), array);
  EXPECT_EQ(value_to_dispatch(array.get()), served);
  OwnedVariant wrappedHolder;
  VARIANT& wrapped = wrappedHolder.get();
  value_to_variant_val(Value(array), wrapped);
  EXPECT_EQ(wrapped.vt, VT_DISPATCH);
  EXPECT_EQ(wrapped.pdispVal, served.get());
}

TEST_F(ValueDispatchTest, ACountOfArgumentsBeyondTheParametersSizesNothing) {
  // Count has no parameter, so none of the four thousand million arguments that the client claims is read.
  const auto served = value_to_dispatch(query<IValue>(create_value_array()).get());
  OwnedVariant one = test::number(1);
  DISPPARAMS params{&one.get(), nullptr, UINT32_MAX, 0};
  OwnedVariant count;
  EXPECT_EQ(served->Invoke(id_of(served.get(), u"Count"), kNullGuid, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params,
                           count.out(), nullptr, nullptr),
            S_OK);
  EXPECT_EQ(count.get().lVal, 0);
}

TEST_F(ValueDispatchTest, ObjectsAndTypesCrossAsTheirServedDispatchObjects) {
  const Value probeValue(make<Probe>());
  const Value typeValue(static_cast<IValue*>(Type(u"Array").getITypeValue()));
  for (const Value& value : {probeValue, typeValue}) {
    OwnedVariant outHolder;
    VARIANT& out = outHolder.get();
    value_to_variant_val(value, out);
    ASSERT_EQ(out.vt, VT_DISPATCH);
    EXPECT_EQ(out.pdispVal, value_to_dispatch(value._getIValue()).get());
    Value back;
    variant_to_value(out, back);
    EXPECT_EQ(back._getIValue(), value._getIValue());
  }
}

class Announcements final : public ImplementsOwned<Announcements, IEventRecipient> {
 public:
  void onEvent(const GUID& event, IUnknown*, IUnknown*) override {
    ++(event == kCOMStartExport ? starts : stops);
    countAtEvent = com_exported_count();
  }
  int starts = 0;
  int stops = 0;
  uint32_t countAtEvent = 99;
};

TEST_F(ValueDispatchTest, AnnouncesTheFirstAndTheLastExport) {
  Announcements heard;
  current_event_service()->subscribe(kCOMStartExport, &heard, "test", 0);
  current_event_service()->subscribe(kCOMStopExport, &heard, "test", 0);
  {
    auto first = probe();
    auto second = probe();
    IEnumValue* elements = nullptr;
    query<IEnumValueSource>(create_value_array())->createEnumerator(&elements);
    auto enumerator = enumvalue_to_enumvariant(InterfacePtr<IEnumValue>::adopt(elements).get());
    EXPECT_EQ(heard.starts, 1);
    EXPECT_EQ(com_exported_count(), 3u);
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(heard.stops, 0);
  }
  EXPECT_EQ(heard.stops, 1);
  EXPECT_EQ(heard.countAtEvent, 0u);
  EXPECT_EQ(com_exported_count(), 0u);
  current_event_service()->unsubscribe(kCOMStartExport, &heard);
  current_event_service()->unsubscribe(kCOMStopExport, &heard);
}

TEST_F(ValueDispatchTest, AnExportThatARecipientRefusesLeavesNothingServed) {
  class Refusing final : public ImplementsOwned<Refusing, IEventRecipient> {
   public:
    void onEvent(const GUID&, IUnknown*, IUnknown*) override { throw Exception(u"refused"); }
  } refusing;
  current_event_service()->subscribe(kCOMStartExport, &refusing, "test", 0);
  const auto value = make<Probe>();
  EXPECT_THROW(value_to_dispatch(value.get()), Exception);
  current_event_service()->unsubscribe(kCOMStartExport, &refusing);
  EXPECT_EQ(com_exported_count(), 0u);
}

TEST_F(ValueDispatchTest, FindsNamesInEitherLanguageAndMarksTheUnknown) {
  const auto served = probe();
  std::vector<char16_t*> names{const_cast<char16_t*>(u"сумма"), const_cast<char16_t*>(u"Nothing"),
                               const_cast<char16_t*>(u"LEVEL")};
  DISPID ids[3] = {};
  EXPECT_EQ(served->GetIDsOfNames(kNullGuid, names.data(), 3, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_THAT(ids, testing::ElementsAre(kSum, DISPID_UNKNOWN, kLevel));
  EXPECT_EQ(served->GetIDsOfNames("00000000-0000-0000-0000-000000000001"_guid, names.data(), 1, 0, ids),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST_F(ValueDispatchTest, AnUnknownInterfaceNamesNothingWithoutReadingTheNames) {
  const auto served = probe();
  DISPID ids[2] = {kSum, kSum};
  EXPECT_EQ(served->GetIDsOfNames("00000000-0000-0000-0000-000000000001"_guid, nullptr, 2, 0, ids),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_THAT(ids, testing::ElementsAre(DISPID_UNKNOWN, DISPID_UNKNOWN));
  EXPECT_EQ(served->GetIDsOfNames(kNullGuid, nullptr, 2, 0, ids), E_POINTER);
}

TEST_F(ValueDispatchTest, ListsAndDescribesItsMembers) {
  const auto served = query<IDispatchEx>(probe());
  std::vector<DISPID> walk;
  DISPID id = DISPID_STARTENUM;
  while (served->GetNextDispID(fdexEnumAll, id, &id) == S_OK) walk.push_back(id);
  EXPECT_THAT(walk, testing::ElementsAre(DISPID_NEWENUM, kSum, kRename, kLevel));
  EXPECT_EQ(served->GetNextDispID(fdexEnumDefault, DISPID_STARTENUM, &id), S_FALSE);
  EXPECT_EQ(served->GetNextDispID(fdexEnumAll, 3, &id), DISP_E_UNKNOWNNAME);

  const auto properties = [&](DISPID member) {
    DWORD flags = 0;
    EXPECT_EQ(served->GetMemberProperties(member, 0xFFFF, &flags), S_OK) << member;
    return flags;
  };
  EXPECT_EQ(properties(DISPID_NEWENUM), 0x2969u);
  EXPECT_EQ(properties(kLevel), 0x2A55u);
  EXPECT_EQ(properties(kSum), 0x2929u);
  EXPECT_EQ(properties(kRename), 0x292Au);
  DWORD flags = 0;
  EXPECT_EQ(served->GetMemberProperties(kLevel, fdexPropCanGet, &flags), S_OK);
  EXPECT_EQ(flags, fdexPropCanGet);
  EXPECT_EQ(served->GetMemberProperties(kLevel + 1, 0xFFFF, &flags), DISP_E_UNKNOWNNAME);

  OwnedBstr name;
  ASSERT_EQ(served->GetMemberName(kLevel, name.out()), S_OK);
  EXPECT_EQ(text_of(name.get()), u"Level");
  ASSERT_EQ(served->GetMemberName(DISPID_NEWENUM, name.out()), S_OK);
  EXPECT_EQ(text_of(name.get()), u"_NewEnum");
  EXPECT_EQ(served->GetMemberName(0, name.out()), DISP_E_UNKNOWNNAME);
}

TEST_F(ValueDispatchTest, FillsInDefaultsAndRefusesWhatIsMissing) {
  const auto served = probe();
  OwnedVariant one = test::number(1);
  OwnedVariant two = test::number(2);
  OwnedVariant three = test::number(3);
  OwnedVariant four = test::number(4);
  OwnedVariant sumHolder;
  VARIANT& sum = sumHolder.get();
  EXPECT_EQ(invoke(served.get(), kSum, DISPATCH_METHOD, {&one.get(), &two.get()}, &sum).hr, S_OK);
  EXPECT_EQ(sum.lVal, 103);
  EXPECT_EQ(invoke(served.get(), kSum, DISPATCH_METHOD, {&one.get(), &two.get(), &three.get(), &four.get()}, &sum).hr,
            S_OK);
  EXPECT_EQ(sum.lVal, 6);

  OwnedVariant missingHolder;
  VARIANT& missing = missingHolder.get();
  missing.vt = VT_ERROR;
  missing.scode = DISP_E_PARAMNOTFOUND;
  const Call without = invoke(served.get(), kSum, DISPATCH_METHOD, {&one.get(), &missing}, &sum);
  EXPECT_EQ(without.hr, DISP_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(without.argError, 1u);
}

/// Asks a served Probe for a sum while its own call is served, then adds its own two arguments to that.
class Nesting final : public ScriptObject<Nesting> {
 public:
  static const TypeTable kType;

 private:
  // The arguments are read only after the inner call.
  Numeric addAround(Arguments& args) const {
    const auto inner = value_to_dispatch(make<Probe>().get());
    OwnedVariant seven = test::number(7);
    OwnedVariant eight = test::number(8);
    OwnedVariant sumHolder;
    VARIANT& sum = sumHolder.get();
    EXPECT_EQ(invoke(inner.get(), kSum, DISPATCH_METHOD, {&seven.get(), &eight.get()}, &sum).hr, S_OK);
    EXPECT_EQ(args.size(), 2u);
    Numeric x, y;
    args[0]->getNumeric(x), args[1]->getNumeric(y);
    return x + y + Numeric(sum.lVal);
  }
};

constinit const TypeTable Nesting::kType{
    .name = {u"DispatchNesting"},
    .id = "5d9c2e47-81a3-4b6f-b0d2-3f7a6e1c8b45"_guid,
    .methods = {{{u"AddAround"}, function<&Nesting::addAround>, {required({u"A"}), required({u"B"})}}},
};
const ScriptClass<Nesting> kNestingClass;

TEST_F(ValueDispatchTest, ACallServedInsideAnotherKeepsTheOuterArguments) {
  const auto served = value_to_dispatch(make<Nesting>().get());
  OwnedVariant one = test::number(1);
  OwnedVariant two = test::number(2);
  OwnedVariant resultHolder;
  VARIANT& result = resultHolder.get();
  EXPECT_EQ(invoke(served.get(), 1, DISPATCH_METHOD, {&one.get(), &two.get()}, &result).hr, S_OK);
  EXPECT_EQ(result.lVal, 1 + 2 + 7 + 8 + 100);
}

TEST_F(ValueDispatchTest, RefusesWrongCallsOfMembers) {
  const auto served = probe();
  OwnedVariant one = test::number(1);
  OwnedVariant two = test::number(2);
  struct Case {
    DISPID member;
    WORD flags;
    std::vector<VARIANT*> arguments;
    std::vector<DISPID> names;
    HRESULT expected;
  };
  const Case cases[] = {
      {0, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND},
      {-7, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND},
      {3, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND},
      {kSum, DISPATCH_PROPERTYGET, {&one.get(), &two.get()}, {}, DISP_E_MEMBERNOTFOUND},
      {kSum, DISPATCH_METHOD, {&one.get(), &two.get()}, {0}, DISP_E_NONAMEDARGS},
      {kLevel, DISPATCH_PROPERTYGET, {&one.get()}, {}, DISP_E_BADPARAMCOUNT},
      {kLevel, DISPATCH_PROPERTYPUT, {&one.get()}, {}, DISP_E_BADPARAMCOUNT},
      {kLevel, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND},
      {kLevel + 1, DISPATCH_PROPERTYGET, {}, {}, DISP_E_MEMBERNOTFOUND},
      {DISPID_NEWENUM, DISPATCH_PROPERTYPUT, {}, {}, DISP_E_MEMBERNOTFOUND},
  };
  for (const Case& c : cases) {
    OwnedVariant result;
    EXPECT_EQ(invoke(served.get(), c.member, c.flags, c.arguments, &result.get(), c.names).hr, c.expected) << c.member;
  }
  const Call wrongName = invoke(served.get(), kLevel, DISPATCH_PROPERTYPUT, {&one.get()}, nullptr, {0});
  EXPECT_EQ(wrongName.hr, DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(wrongName.argError, 0u);
}

TEST_F(ValueDispatchTest, ANullReferenceFailsTheCallWithTheArgumentsError) {
  const auto served = probe();
  for (const VARTYPE vt : test::every_reference_type()) {
    VARIANT byRef;
    byRef.vt = vt;
    byRef.byref = nullptr;
    const HRESULT expected = test::null_reference_result(vt);
    const Call method = invoke(served.get(), kRename, DISPATCH_METHOD, {&byRef});
    EXPECT_EQ(method.hr, expected) << vt;
    EXPECT_EQ(method.argError, failed(expected) ? 0u : 0xABCDu) << vt;
    const Call put = invoke(served.get(), kLevel, DISPATCH_PROPERTYPUT, {&byRef}, nullptr, {DISPID_PROPERTYPUT});
    EXPECT_EQ(put.hr, expected) << vt;
    EXPECT_EQ(put.argError, failed(expected) ? 0u : 0xABCDu) << vt;
  }
}

TEST_F(ValueDispatchTest, ParametersWithoutTheirListsAreRefused) {
  const auto served = probe();
  OwnedVariant oneHolder = test::number(1);
  VARIANT& one = oneHolder.get();
  DISPID put = DISPID_PROPERTYPUT;
  const DISPPARAMS cases[] = {
      {nullptr, nullptr, 3, 0},
      {nullptr, &put, 1, 1},
      {&one, nullptr, 1, 1},
  };
  for (const DISPID member : {kSum, kLevel}) {
    for (const WORD flags : {WORD(DISPATCH_METHOD), WORD(DISPATCH_PROPERTYPUT)}) {
      for (DISPPARAMS params : cases) {
        UINT argError = 0xABCD;
        EXPECT_EQ(served->Invoke(member, kNullGuid, 0, flags, &params, nullptr, nullptr, &argError), E_INVALIDARG);
        EXPECT_EQ(query<IDispatchEx>(served)->InvokeEx(member, 0, flags, &params, nullptr, nullptr, nullptr),
                  E_INVALIDARG);
        EXPECT_EQ(argError, 0xABCDu);
      }
    }
  }
  // Nor does a client that gives no place for an answer get one written to nowhere.
  const auto ex = query<IDispatchEx>(served);
  LPOLESTR name = const_cast<LPOLESTR>(u"Sum");
  EXPECT_EQ(served->GetIDsOfNames(kNullGuid, &name, 1, 0, nullptr), E_POINTER);
  EXPECT_EQ(served->GetIDsOfNames(kNullGuid, nullptr, 1, 0, nullptr), E_POINTER);
  EXPECT_EQ(ex->GetDispID(name, 0, nullptr), E_POINTER);
  EXPECT_EQ(ex->GetMemberProperties(kSum, 0xFFFF, nullptr), E_POINTER);
  EXPECT_EQ(ex->GetMemberName(kSum, nullptr), E_POINTER);
  EXPECT_EQ(ex->GetNextDispID(fdexEnumAll, DISPID_STARTENUM, nullptr), E_POINTER);
}

TEST_F(ValueDispatchTest, PutsAndGetsProperties) {
  const auto served = probe();
  OwnedVariant seven = test::number(7);
  EXPECT_EQ(invoke(served.get(), kLevel, DISPATCH_PROPERTYPUTREF, {&seven.get()}, nullptr, {DISPID_PROPERTYPUT}).hr,
            S_OK);
  OwnedVariant levelHolder;
  VARIANT& level = levelHolder.get();
  EXPECT_EQ(invoke(served.get(), kLevel, DISPATCH_PROPERTYGET, {}, &level).hr, S_OK);
  EXPECT_EQ(level.vt, VT_I4);
  EXPECT_EQ(level.lVal, 7);

  OwnedVariant textHolder;
  VARIANT& text = textHolder.get();
  EXPECT_EQ(invoke(served.get(), 200002, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &text).hr, S_OK);
  ASSERT_EQ(text.vt, VT_BSTR);
  EXPECT_EQ(text_of(text.bstrVal), u"probe");
}

TEST_F(ValueDispatchTest, WritesBackOnlyReplacedArguments) {
  const auto served = probe();
  for (const char16_t* name : {u"old", u"keep"}) {
    BSTR original = SysAllocString(name);
    BSTR held = original;
    VARIANT byRef;
    byRef.vt = VT_BSTR | VT_BYREF;
    byRef.pbstrVal = &held;
    EXPECT_EQ(invoke(served.get(), kRename, DISPATCH_METHOD, {&byRef}).hr, S_OK);
    if (std::u16string_view(name) == u"old") {
      EXPECT_EQ(text_of(held), u"new");
    } else {
      EXPECT_EQ(held, original);
    }
    const OwnedBstr left(held);
  }
}

TEST_F(ValueDispatchTest, AnArrayThatCannotBeWrittenBackFailsTheCall) {
  const auto served = probe();
  const SAFEARRAYBOUND bound{1, 0};
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 1, &bound);
  const OwnedSafeArray owned(psa);
  VARIANT byRef;
  byRef.vt = VT_ARRAY | VT_I4 | VT_BYREF;
  byRef.pparray = &psa;
  const Call call = invoke(served.get(), kRename, DISPATCH_METHOD, {&byRef});
  EXPECT_EQ(call.hr, DISP_E_TYPEMISMATCH);
  EXPECT_EQ(call.argError, 0u);
  EXPECT_EQ(psa->rgsabound[0].cElements, 1u);
}

TEST_F(ValueDispatchTest, DescribesExceptionsOfMembers) {
  const auto served = probe();
  OwnedVariant fail = test::text(u"fail");
  Call call = invoke(served.get(), kRename, DISPATCH_METHOD, {&fail.get()});
  EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(call.exception.wCode, kPlatformExceptionCode);
  EXPECT_EQ(text_of(call.source.get()).substr(0, 7), u"Mirqon ");
  EXPECT_NE(text_of(call.description.get()).find(u"boom"), std::u16string::npos);

  OwnedVariant stop = test::text(u"stop");
  call = invoke(served.get(), kRename, DISPATCH_METHOD, {&stop.get()});
  EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
  EXPECT_EQ(call.exception.wCode, kThreadDeathCode);
  EXPECT_EQ(text_of(call.description.get()), u"");
}

TEST_F(ValueDispatchTest, AnswersOnlyItsOwnInterfaces) {
  const auto served = probe();
  void* found = nullptr;
  EXPECT_EQ(served->QueryInterface("4abb2b83-0307-4a84-806a-53aa9eaa8e96"_guid, &found), E_NOINTERFACE);
  EXPECT_TRUE(query<IDispatchEx>(served));
  EXPECT_TRUE(query<IProvideClassInfo>(served));
  EXPECT_TRUE(query<IExportedObject>(served));
}

TEST_F(ValueDispatchTest, DescribesItsClassOnceTheLibraryIsBuilt) {
  const auto served = probe();
  current_service<ICOMTypeLibBuilder>()->clear_type_library();
  UINT count = 9;
  EXPECT_EQ(served->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = nullptr;
  EXPECT_EQ(query<IProvideClassInfo>(served)->GetClassInfo(&info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);

  current_service<ICOMTypeLibBuilder>()->build_type_library();
  ASSERT_EQ(served->GetTypeInfo(0, 0, &info), S_OK);
  const auto held = InterfacePtr<ITypeInfo>::adopt(info);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, Probe::kType.id);
  info->ReleaseTypeAttr(attributes);
  EXPECT_EQ(served->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);

  void* found = nullptr;
  EXPECT_EQ(served->QueryInterface(Probe::kType.id, &found), E_NOINTERFACE);
}

TEST_F(ValueDispatchTest, CallsRunInTheProcessOfTheValue) {
  const auto served = probe();
  SCOM_ProcessData* own = current_process_data();
  HRESULT hr = E_FAIL;
  SCOM_ProcessData* other = nullptr;
  std::thread([&] {
    Process visitor;
    visitor.init();
    other = current_process_data();
    OwnedVariant one = test::number(1);
    OwnedVariant two = test::number(2);
    OwnedVariant sum;
    hr = invoke(served.get(), kSum, DISPATCH_METHOD, {&one.get(), &two.get()}, &sum.get()).hr;
    // Another process's served value comes back as an automation object, not as the value itself.
    EXPECT_EQ(exported_value(served.get()), nullptr);
    EXPECT_NE(query<ICOMObjectAccess>(dispatch_to_value(served.get())), nullptr);
    visitor.term();
  }).join();
  EXPECT_EQ(hr, S_OK);
  EXPECT_NE(other, own);
  EXPECT_EQ(g_sumProcess, own);
}

TEST_F(ValueDispatchTest, AnEndedProcessAnswersDisconnected) {
  const SharedPtr<Process> ended(new Process);
  ended->init();
  const auto served = probe();
  ended->term();
  OwnedVariant one = test::number(1);
  OwnedVariant two = test::number(2);
  OwnedVariant sumHolder;
  VARIANT& sum = sumHolder.get();
  EXPECT_EQ(invoke(served.get(), kSum, DISPATCH_METHOD, {&one.get(), &two.get()}, &sum).hr, RPC_E_DISCONNECTED);
  EXPECT_EQ(sum.vt, VT_EMPTY);
}

}  // namespace
}  // namespace vorn
