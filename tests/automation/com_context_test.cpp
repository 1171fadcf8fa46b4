#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vorn/automation/com_context.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/variant.h>
#include <vorn/resources/texts.h>
#include <vorn/threads/thread.h>
#include <vorn/values/primitives.h>

#include "automation/com_fixtures.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using namespace test::scripted;
using test::Scripted;

/// The context of an automation object, as a script value would hold it.
class Client final : public Implements<Client, ListedAs<COMContext, IContext_>> {
 public:
  Client(IDispatch* dispatch, InterfacePtr<ICOMType> type = nullptr)
      : dispatch_(dispatch), ex_(query<IDispatchEx>(dispatch)), type_(std::move(type)) {}

  ICOMType* getCOMType() override { return type_.get(); }
  IDispatch* getDispatch() override { return dispatch_.get(); }
  IDispatchEx* getDispatchEx() override { return ex_.get(); }
  bool useTypeCache() override { return true; }

  using COMContext::clearPropCache;
  using COMContext::errorHandling;
  using COMContext::getNMethodsEx;
  using COMContext::getNPropsEx;
  using COMContext::readMethCache;
  using COMContext::readPropCache;
  using COMContext::setProperty;

 private:
  InterfacePtr<IDispatch> dispatch_;
  InterfacePtr<IDispatchEx> ex_;
  InterfacePtr<ICOMType> type_;
};

/// An extensible object whose members are a table; it lists those marked `listed`, finds the others only by name,
/// and keeps what each question about a member asked.
class Listed final : public Implements<Listed, IDispatchEx> {
 public:
  struct Member {
    DISPID id;
    const char16_t* name;
    DWORD properties;
    bool listed;
  };

  explicit Listed(std::vector<Member> members) : members_(std::move(members)) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    return GetDispID(names[0], fdexNameCaseInsensitive, ids);
  }
  HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT GetDispID(BSTR name, DWORD, DISPID* id) override {
    ++lookups;
    for (const Member& m : members_) {
      if (lower(m.name) == lower(bstr_view(name))) {
        *id = m.id;
        return S_OK;
      }
    }
    *id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT InvokeEx(DISPID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, IServiceProvider*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT DeleteMemberByName(BSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteMemberByDispID(DISPID) override { return E_NOTIMPL; }
  HRESULT GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) override {
    fetches.push_back(fetch);
    const Member* m = find(id);
    if (!m) return DISP_E_UNKNOWNNAME;
    *properties = m->properties;
    return S_OK;
  }
  HRESULT GetMemberName(DISPID id, BSTR* name) override {
    const Member* m = find(id);
    *name = m ? SysAllocString(m->name) : nullptr;
    return m ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT GetNextDispID(DWORD, DISPID id, DISPID* next) override {
    auto at = members_.begin();
    if (id != DISPID_STARTENUM) {
      while (at != members_.end() && at->id != id) ++at;
      if (at != members_.end()) ++at;
    }
    while (at != members_.end() && !at->listed) ++at;
    if (at == members_.end()) return S_FALSE;
    *next = at->id;
    return S_OK;
  }
  HRESULT GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }

  int lookups = 0;
  std::vector<DWORD> fetches;

 private:
  const Member* find(DISPID id) const {
    for (const Member& m : members_) {
      if (m.id == id) return &m;
    }
    return nullptr;
  }

  std::vector<Member> members_;
};

class COMContexts : public test::ProcessTest {
 protected:
  Value call(const char16_t* method, std::vector<Value> values) {
    Arguments args;
    for (Value& v : values) args.push_back(&v);
    Value result;
    const int32_t m = client->findMethod(method);
    EXPECT_GE(m, 0);
    EXPECT_TRUE(client->call(m, &result, args));
    return result;
  }
  WString failure(const char16_t* method, size_t argCount = 0) {
    std::vector<Value> values(argCount);
    Arguments args;
    for (Value& v : values) args.push_back(&v);
    try {
      client->call(client->findMethod(method), nullptr, args);
    } catch (const ContextException& e) {
      return e.descr();
    }
    return u"no failure";
  }

  InterfacePtr<Scripted> object = make<Scripted>();
  InterfacePtr<Client> client = make<Client>(object.get());
};

TEST_F(COMContexts, FindsMembersByNameAloneWithoutTypeInformation) {
  EXPECT_EQ(client->getNProps(), 0);
  EXPECT_EQ(client->getNMethods(), 0);
  EXPECT_EQ(client->getIContextDef(), nullptr);
  EXPECT_EQ(client->findProp(u"NAME"), 0);
  EXPECT_EQ(client->findMethod(u"sub"), 0);
  EXPECT_EQ(client->findMethod(u"Name"), kNoMember) << "known as a property";
  EXPECT_EQ(client->findProp(u"Sub"), kNoMember) << "known as a method";
  EXPECT_EQ(client->findProp(u"Nothing"), kNoMember);
  EXPECT_EQ(std::u16string_view(client->getPropName(0, kEnglish)), u"NAME");
  Value missing;
  EXPECT_TRUE(client->getParamDefValue(0, 3, &missing));
  EXPECT_EQ(missing._getIValue(), kMissingArgumentValue);
}

TEST_F(COMContexts, CallsPassArgumentsLastFirstAndByReferenceWithoutTypeInformation) {
  EXPECT_TRUE(call(u"Sub", {Value(7), Value(2)}).equals(5));
  EXPECT_EQ(object->argTypes, (std::vector<VARTYPE>{VT_VARIANT | VT_BYREF, VT_VARIANT | VT_BYREF}));
  EXPECT_EQ(object->lastFlags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
}

TEST_F(COMContexts, WritesBackOnlyTheArgumentsThatTheObjectChanged) {
  Value changed(u"change");
  Value kept(u"keep");
  IValue* keptBefore = kept._getIValue();
  Arguments args{&changed};
  ASSERT_TRUE(client->call(client->findMethod(u"Echo"), nullptr, args));
  EXPECT_TRUE(changed.equals(u"changed"));
  args = {&kept};
  ASSERT_TRUE(client->call(client->findMethod(u"Echo"), nullptr, args));
  EXPECT_EQ(kept._getIValue(), keptBefore);
  EXPECT_EQ(object->lastFlags, DISPATCH_METHOD);
}

TEST_F(COMContexts, AnArrayChangedInPlaceReachesTheVariablesOwnArray) {
  const SAFEARRAYBOUND bound{2, 0};
  Value array(make_com_safe_array(SafeArrayHolder::create(VT_VARIANT, {&bound, 1}), true).get());
  IValue* before = array._getIValue();
  Arguments args{&array};
  ASSERT_TRUE(client->call(client->findMethod(u"Fill"), nullptr, args));
  ASSERT_EQ(array._getIValue(), before) << "the variable keeps its COMSafeArray";
  const LONG first = 0;
  Value element;
  query<ICOMSafeArray>(before)->getElement(&first, element);
  EXPECT_TRUE(element.equals(99));
}

TEST_F(COMContexts, RetriesWithValuesWhenTheObjectRefusesReferences) {
  EXPECT_TRUE(call(u"ValuesOnly", {Value(9)}).equals(9));
  EXPECT_EQ(object->invocations, 2);
}

TEST_F(COMContexts, PassesAnOmittedArgumentAsParamNotFound) {
  Value omitted(kMissingArgumentValue);
  Arguments args{&omitted};
  ASSERT_TRUE(client->call(client->findMethod(u"Record"), nullptr, args));
  EXPECT_EQ(object->argTypes, (std::vector<VARTYPE>{VT_ERROR}));
}

TEST_F(COMContexts, TurnsFailuresIntoTheTextsOfTheirResults) {
  const WString exception = load_own_wstring("IDS_DISP_E_EXCEPTION");
  EXPECT_EQ(failure(u"Mismatch", 3), load_own_wstring("IDS_DISP_E_TYPEMISMATCH") + u" (3)");
  EXPECT_EQ(failure(u"Fail"), exception + u" (0x8002000e)");
  EXPECT_EQ(failure(u"Described"), exception + u" (Calc): no room");
  EXPECT_THROW(failure(u"Dying"), ThreadDeath);
  EXPECT_FALSE(exception.empty());
  struct Case {
    HRESULT hr;
    const char* key;
  };
  for (const Case& c :
       {Case{DISP_E_MEMBERNOTFOUND, "IDS_DISP_E_MEMBERNOTFOUND"},
        Case{DISP_E_BADPARAMCOUNT, "IDS_DISP_E_BADPARAMCOUNT"}, Case{DISP_E_UNKNOWNNAME, "IDS_DISP_E_UNKNOWN_ERROR"},
        Case{E_FAIL, "IDS_DISP_E_UNKNOWN_ERROR"}}) {
    EXCEPINFO info{};
    info.bstrDescription = SysAllocString(u"freed");
    WString text;
    client->errorHandling(c.hr, info, 1, text);
    EXPECT_EQ(text, load_own_wstring(c.key)) << c.key;
    EXPECT_EQ(info.bstrDescription, nullptr);
  }
}

TEST_F(COMContexts, ReadsAndWritesPropertiesFallingBackFromReferenceToValue) {
  const int32_t prop = client->findProp(u"Name");
  ASSERT_TRUE(client->setPropVal(prop, Value(u"Ann")));
  EXPECT_EQ(object->lastFlags, DISPATCH_PROPERTYPUT);
  Value read;
  ASSERT_TRUE(client->getPropVal(prop, read));
  EXPECT_TRUE(read.equals(u"Ann"));
  const auto other = make<Scripted>();
  VARIANT reference;
  reference.vt = VT_DISPATCH;
  reference.pdispVal = other.get();
  const int before = object->invocations;
  WString error;
  ASSERT_TRUE(client->setProperty(kName, reference, error));
  EXPECT_EQ(object->invocations - before, 2) << "PUTREF first, then PUT";
}

TEST_F(COMContexts, ForgetsPropertiesFoundByNameAfterACall) {
  client->findProp(u"Name");
  const int32_t record = client->findMethod(u"Record");
  const int lookups = object->lookups;
  client->findProp(u"Name");
  EXPECT_EQ(object->lookups, lookups);
  Arguments none;
  ASSERT_TRUE(client->call(record, nullptr, none));
  client->findProp(u"Name");
  EXPECT_EQ(object->lookups, lookups + 1);
}

TEST_F(COMContexts, ListsTheMembersOfAnExtensibleObjectAndCountsThoseFoundLater) {
  const auto ex = make<Scripted>(true);
  const auto extensible = make<Client>(ex.get());
  EXPECT_EQ(extensible->getIContextDef(), nullptr);
  EXPECT_EQ(extensible->getNProps(), 1);
  EXPECT_EQ(extensible->getNMethods(), 1);
  EXPECT_EQ(extensible->findProp(u"WIDTH"), 0);
  EXPECT_EQ(extensible->findMethod(u"grow"), 0);
  EXPECT_EQ(extensible->findProp(u"Name"), 1);
  EXPECT_EQ(extensible->getNProps(), 2);
  Value width;
  ASSERT_TRUE(extensible->getPropVal(0, width));
  EXPECT_TRUE(width.equals(40));
  Arguments none;
  ASSERT_TRUE(extensible->call(0, nullptr, none));
  EXPECT_EQ(extensible->findProp(u"Width"), 0) << "an enumerated property keeps its number";
  EXPECT_EQ(extensible->getNProps(), 1);
}

TEST_F(COMContexts, TellsThePropertiesAndMethodsOfAnExtensibleObjectApart) {
  constexpr DWORD kGetPut = fdexPropCanGet | fdexPropCanPut;
  const auto listed = make<Listed>(std::vector<Listed::Member>{
      {30, u"Size", kGetPut, true},
      {31, u"SIZE", fdexPropCanGet, true},
      {32, u"Run", fdexPropCanCall, true},
      {33, u"RUN", fdexPropCanCall, true},
      {40, u"Extra", fdexPropCanPutRef, false},
      {41, u"Later", fdexPropCanCall, false},
      {42, u"Gettable", fdexPropCanGet, false},
      {43, u"Callable", fdexPropCanCall, false},
  });
  const auto context = make<Client>(listed.get());
  EXPECT_EQ(context->getNProps(), 2);
  EXPECT_EQ(context->getNMethods(), 2);
  EXPECT_THAT(listed->fetches, testing::Each(grfdexPropAll)) << "a listed member is asked everything";
  EXPECT_EQ(context->findProp(u"size"), 0) << "of two listed properties of a name, the first";
  EXPECT_FALSE(context->isPropWritable(1));
  EXPECT_EQ(context->findMethod(u"run"), 1) << "of two listed methods of a name, the last";

  struct Case {
    const char16_t* name;
    bool asProperty;
    int32_t number;
    DWORD asked;
  };
  for (const Case& c :
       {Case{u"Extra", true, 2, grfdexPropCanAll}, Case{u"Later", false, 2, grfdexPropAll},
        Case{u"Gettable", false, kNoMember, grfdexPropAll}, Case{u"Callable", true, kNoMember, grfdexPropCanAll}}) {
    SCOPED_TRACE(std::u16string_view(c.name).size());
    listed->fetches.clear();
    const int32_t found = c.asProperty ? context->findProp(c.name) : context->findMethod(c.name);
    EXPECT_EQ(found, c.number);
    EXPECT_THAT(listed->fetches, testing::ElementsAre(c.asked));
  }
  EXPECT_FALSE(context->isPropReadable(2)) << "access from what the object says of a member found by name";
  EXPECT_TRUE(context->isPropWritable(2));
  const int lookups = listed->lookups;
  EXPECT_EQ(context->findMethod(u"Extra"), kNoMember) << "known as a property";
  EXPECT_EQ(context->findProp(u"Later"), kNoMember) << "known as a method";
  EXPECT_EQ(listed->lookups, lookups);
  EXPECT_EQ(context->findMethod(u"Gettable"), kNoMember) << "a refused name isn't remembered";
  EXPECT_EQ(listed->lookups, lookups + 1);
}

TEST_F(COMContexts, ADerivedValueReadsAndForgetsTheCachesItself) {
  const auto ex = make<Scripted>(true);
  const auto extensible = make<Client>(ex.get());
  extensible->readPropCache();
  extensible->readPropCache();
  EXPECT_EQ(ex->listings, 1) << "an extensible object's properties are listed once";
  extensible->readMethCache();
  EXPECT_EQ(ex->listings, 2);
  EXPECT_EQ(extensible->getNPropsEx(ex.get()), 1);
  EXPECT_EQ(extensible->getNMethodsEx(ex.get()), 1);
  EXPECT_EQ(ex->listings, 2);
  EXPECT_EQ(extensible->findProp(u"Name"), 1);
  const int lookups = ex->lookups;
  extensible->clearPropCache();
  EXPECT_EQ(extensible->getNPropsEx(ex.get()), 1);
  EXPECT_EQ(extensible->findProp(u"Name"), 1);
  EXPECT_EQ(ex->lookups, lookups + 1);
  EXPECT_EQ(extensible->findProp(u"Width"), 0) << "a listed property stays";
}

TEST_F(COMContexts, NumbersTheTypesMembersFirstAndPassesTypedArgumentsByValue) {
  test::CalcLibrary calc;
  const auto described = make<test::DescribedObject>(calc.calcInfo.get(), calc.classInfo.get());
  const auto typed = make<Client>(object.get(), get_com_type(described.get(), true));
  const auto def = query<IContextDef>(typed->getCOMType());
  EXPECT_EQ(typed->getIContextDef(), def.get());
  EXPECT_EQ(typed->getNProps(), def->getNProps());
  const int32_t sub = typed->findMethod(u"Sub");
  EXPECT_EQ(sub, def->findMethod(u"Sub"));
  Value a(7), b(2), result;
  Arguments args{&a, &b};
  ASSERT_TRUE(typed->call(sub, &result, args));
  EXPECT_TRUE(result.equals(5));
  EXPECT_EQ(object->argTypes, (std::vector<VARTYPE>{VT_I4, VT_I4}));
  EXPECT_EQ(typed->findProp(u"Echo"), def->getNProps()) << "numbered after the type's";
}

TEST_F(COMContexts, PassesAnEnumerationAsTheTypeOfItsConstants) {
  test::CalcLibrary calc;
  auto small = calc.create(u"Small", TKIND_ENUM, "6f0d1a20-3b44-4c55-8d66-7e8899aabb20"_guid);
  VARIANT one;
  VariantInit(&one);
  one.vt = VT_I2;
  one.iVal = 1;
  VARDESC constant{};
  constant.memid = 1;
  constant.varkind = VAR_CONST;
  constant.lpvarValue = &one;
  constant.elemdescVar.tdesc.vt = VT_I2;
  ASSERT_EQ(small->AddVarDesc(0, &constant), S_OK);
  ASSERT_EQ(small->SetVarName(0, test::CalcLibrary::text(u"One")), S_OK);
  ASSERT_EQ(small->LayOut(), S_OK);
  auto recorder = calc.create(u"IRecorder", TKIND_DISPATCH, "6f0d1a20-3b44-4c55-8d66-7e8899aabb21"_guid);
  test::CalcLibrary::implement(*recorder, 0, calc.dispatchInfo.get(), 0);
  ELEMDESC param = test::element(VT_USERDEFINED);
  ASSERT_EQ(recorder->AddRefTypeInfo(query<ITypeInfo>(small.get()).get(), &param.tdesc.hreftype), S_OK);
  test::CalcLibrary::function(*recorder, 0, kRecord, INVOKE_FUNC, VT_VOID, {param}, {u"Record", u"size"});
  ASSERT_EQ(recorder->LayOut(), S_OK);
  const auto info = query<ITypeInfo>(recorder.get());
  const auto described = make<test::DescribedObject>(info.get(), nullptr);
  const auto typed = make<Client>(object.get(), get_com_type(described.get(), false));
  Value size(1);
  Arguments args{&size};
  ASSERT_TRUE(typed->call(typed->findMethod(u"Record"), nullptr, args));
  EXPECT_EQ(object->argTypes, (std::vector<VARTYPE>{VT_I2}));
}

TEST_F(COMContexts, ResolvesThePutDispidOfADescribedPropertyOnce) {
  test::CalcLibrary calc;
  const auto described = make<test::DescribedObject>(calc.calcInfo.get(), calc.classInfo.get());
  const auto type = get_com_type(described.get(), true);
  const auto typed = make<Client>(object.get(), type);
  const int32_t prop = typed->findProp(u"Name");
  ASSERT_TRUE(typed->setPropVal(prop, Value(u"Bo")));
  const int lookups = object->lookups;
  ASSERT_TRUE(typed->setPropVal(prop, Value(u"Cy")));
  EXPECT_EQ(object->lookups, lookups);
  PropDesc desc;
  type->getPropDesc(prop, desc);
  EXPECT_TRUE(desc.putResolved);
  EXPECT_EQ(desc.putDispid, kName);
}

TEST(FillExcepinfo, JoinsTheDistinctTextsOfTheChainOuterFirst) {
  test::TestProcess process;
  struct Case {
    const char16_t* outer;
    const char16_t* inner;
    const char16_t* expected;
  };
  for (const Case& c :
       {Case{u"disk full here", u"disk full", u"disk full here"},
        Case{u"disk", u"the disk is full", u"disk\nthe disk is full"}, Case{u"  ", u"inner", u"inner"}}) {
    const Exception inner(c.inner);
    const Exception outer(c.outer, inner.object().get());
    EXCEPINFO info{};
    fill_excepinfo(outer, &info);
    const OwnedBstr source(info.bstrSource);
    const OwnedBstr description(info.bstrDescription);
    EXPECT_EQ(info.wCode, kPlatformExceptionCode);
    EXPECT_EQ(bstr_view(description.get()), std::u16string_view(c.expected));
    EXPECT_TRUE(bstr_view(source.get()).starts_with(u"Mirqon "));
  }
  fill_excepinfo(Exception(u"x"), nullptr);
}

}  // namespace
}  // namespace vorn
