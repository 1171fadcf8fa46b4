#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/automation/com_context.h>
#include <vorn/errors/exceptions.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/variant.h>
#include <vorn/resources/texts.h>
#include <vorn/threads/thread.h>
#include <vorn/values/primitives.h>

#include "automation/com_fixtures.h"
#include "support/process_test.h"

namespace vorn {
namespace {

// Name and Sub have the DISPIDs of the described fixture, so that its description fits this object too.
enum Member : DISPID {
  kName = test::kNameId,
  kSub = test::kSubId,
  kEcho = 20,
  kFail,
  kMismatch,
  kValuesOnly,
  kDescribed,
  kDying,
  kRecord,
  kWidth,
  kGrow
};

const std::map<std::u16string, DISPID> kNames{
    {u"name", kName},           {u"sub", kSub},           {u"echo", kEcho},
    {u"fail", kFail},           {u"mismatch", kMismatch}, {u"valuesonly", kValuesOnly},
    {u"described", kDescribed}, {u"dying", kDying},       {u"record", kRecord},
    {u"width", kWidth},         {u"grow", kGrow}};

std::u16string lower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
  return out;
}

int32_t int_of(const VARIANT& v) {
  VARIANT converted;
  VariantInit(&converted);
  EXPECT_EQ(VariantChangeType(&converted, const_cast<VARIANT*>(&v), 0, VT_I4), S_OK);
  return converted.lVal;
}

/// An automation object without type information; IDispatchEx is offered only when `extensible`.
class Scripted final : public Implements<Scripted, IDispatchEx> {
 public:
  explicit Scripted(bool extensible = false) : extensible_(extensible) {}
  ~Scripted() { VariantClear(&name); }

  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (iid == IDispatchEx::kIid && !extensible_) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return Implements::QueryInterface(iid, out);
  }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    ++lookups;
    const auto found = kNames.find(lower(names[0]));
    *ids = found == kNames.end() ? DISPID_UNKNOWN : found->second;
    return found == kNames.end() ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT Invoke(DISPID id, const IID&, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argError) override {
    ++invocations;
    lastFlags = flags;
    argTypes.clear();
    for (UINT i = 0; i < params->cArgs; ++i) argTypes.push_back(params->rgvarg[i].vt);
    const auto arg = [&](UINT i) -> VARIANT& {
      VARIANT& v = params->rgvarg[i];
      return v.vt == (VT_VARIANT | VT_BYREF) ? *v.pvarVal : v;
    };
    switch (id) {
      case kName:
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
          if ((flags & DISPATCH_PROPERTYPUTREF) && arg(0).vt != VT_DISPATCH) return DISP_E_MEMBERNOTFOUND;
          if (flags & DISPATCH_PROPERTYPUTREF) return E_NOTIMPL;  // references are refused
          return VariantCopy(&name, &arg(0));
        }
        return VariantCopy(result, &name);
      case kSub:
        result->vt = VT_I4;
        result->lVal = int_of(arg(1)) - int_of(arg(0));
        return S_OK;
      case kEcho: {
        VARIANT& text = arg(0);
        if (text.vt == VT_BSTR && bstr_view(text.bstrVal) == u"change") {
          SysFreeString(text.bstrVal);
          text.bstrVal = SysAllocString(u"changed");
        }
        return S_OK;
      }
      case kFail:
        exception->scode = DISP_E_BADPARAMCOUNT;
        return DISP_E_EXCEPTION;
      case kMismatch:
        *argError = 0;
        return DISP_E_TYPEMISMATCH;
      case kValuesOnly:
        for (UINT i = 0; i < params->cArgs; ++i) {
          if (params->rgvarg[i].vt & VT_BYREF) return DISP_E_TYPEMISMATCH;
        }
        result->vt = VT_I4;
        result->lVal = int_of(params->rgvarg[0]);
        return S_OK;
      case kDescribed:
        exception->bstrSource = SysAllocString(u"Calc");
        exception->bstrDescription = SysAllocString(u"no room");
        return DISP_E_EXCEPTION;
      case kDying:
        exception->wCode = kExcepinfoThreadDeath;
        return DISP_E_EXCEPTION;
      case kRecord:
        return S_OK;
      case kWidth:
        result->vt = VT_I4;
        result->lVal = 40;
        return S_OK;
      case kGrow:
        return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT GetDispID(BSTR name, DWORD flags, DISPID* id) override {
    EXPECT_TRUE(flags & fdexNameCaseInsensitive);
    return GetIDsOfNames(IID{}, &name, 1, 0, id);
  }
  HRESULT InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   IServiceProvider*) override {
    UINT argError = 0;
    return Invoke(id, IID{}, lcid, flags, params, result, exception, &argError);
  }
  HRESULT DeleteMemberByName(BSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT DeleteMemberByDispID(DISPID) override { return E_NOTIMPL; }
  HRESULT GetMemberProperties(DISPID id, DWORD, DWORD* properties) override {
    *properties = id == kGrow || id == kSub ? fdexPropCanCall : fdexPropCanGet | fdexPropCanPut;
    return S_OK;
  }
  HRESULT GetMemberName(DISPID id, BSTR* name) override {
    *name = SysAllocString(id == kWidth ? u"Width" : u"Grow");
    return S_OK;
  }
  /// Lists Width and Grow.
  HRESULT GetNextDispID(DWORD, DISPID id, DISPID* next) override {
    if (id == DISPID_STARTENUM)
      *next = kWidth;
    else if (id == kWidth)
      *next = kGrow;
    else
      return S_FALSE;
    return S_OK;
  }
  HRESULT GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }

  int lookups = 0;
  int invocations = 0;
  WORD lastFlags = 0;
  std::vector<VARTYPE> argTypes;
  VARIANT name{};

 private:
  bool extensible_;
};

/// The context of an automation object, as a script value would hold it.
class Client final : public Implements<Client, ListedAs<COMContext, IContext_>> {
 public:
  Client(IDispatch* dispatch, InterfacePtr<ICOMType> type = nullptr)
      : dispatch_(dispatch), ex_(query<IDispatchEx>(dispatch)), type_(std::move(type)) {}

  ICOMType* getCOMType() override { return type_.get(); }
  IDispatch* getDispatch() override { return dispatch_.get(); }
  IDispatchEx* getDispatchEx() override { return ex_.get(); }
  bool useTypeCache() override { return true; }

  using COMContext::errorHandling;
  using COMContext::setProperty;

 private:
  InterfacePtr<IDispatch> dispatch_;
  InterfacePtr<IDispatchEx> ex_;
  InterfacePtr<ICOMType> type_;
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
    EXPECT_EQ(info.wCode, kExcepinfoFromException);
    EXPECT_EQ(bstr_view(info.bstrDescription), std::u16string_view(c.expected));
    EXPECT_TRUE(bstr_view(info.bstrSource).starts_with(u"Mirqon "));
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
  }
  fill_excepinfo(Exception(u"x"), nullptr);
}

}  // namespace
}  // namespace vorn
