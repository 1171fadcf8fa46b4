#include <vector>

#include <gmock/gmock.h>

#include <vorn/automation/com_event_sink.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/variant.h>
#include <vorn/script/script_class.h>
#include <vorn/values/primitives.h>

#include "automation/variants.h"
#include "support/process_test.h"

namespace vorn {
namespace {

constexpr GUID kTickEvents = "5f3b0d2a-7c41-4e8a-9b16-2d7e0c94a3f1"_guid;
constexpr DISPID kTick = 7;

InterfacePtr<COMEventSink> g_sink;

/// Procedures that events call: OnTick records its arguments, OnStop detaches itself and lets the sink go.
class Listener final : public ScriptObject<Listener> {
 public:
  static const TypeTable kType;

  std::vector<std::u16string> heard;

 private:
  void onTick(const GenericValue& a, const GenericValue& b, const GenericValue& c) {
    std::u16string line;
    for (const GenericValue* value : {&a, &b, &c}) {
      WString text;
      value->getString(text);
      line += std::u16string(text.data(), text.size()) + u";";
    }
    heard.push_back(line);
  }
  void onStop() {
    heard.push_back(u"stop");
    g_sink->removeHandler(kTick, query<IContext_>(static_cast<IValue*>(this)).get(), 1);
    g_sink = nullptr;
  }
};

constinit const TypeTable Listener::kType{
    .name = {u"EventListener"},
    .id = "8e2d41c7-03b5-4f9a-a6e1-5c0d7b93f248"_guid,
    .methods = {{{u"OnTick"},
                 procedure<&Listener::onTick>,
                 {required({u"A"}), optional({u"B"}), optional({u"C"}, {}, 3)}},
                {{u"OnStop"}, procedure<&Listener::onStop>, {}}},
};
const ScriptClass<Listener> kListenerClass;

constexpr int32_t kOnTick = 0;
constexpr int32_t kOnStop = 1;

HRESULT fire(IDispatch* sink, DISPID event, std::vector<VARIANT> listed = {}, std::vector<DISPID> names = {}) {
  DISPPARAMS params{listed.data(), names.data(), static_cast<UINT>(listed.size()), static_cast<UINT>(names.size())};
  return sink->Invoke(event, kNullGuid, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
}

class COMEventSinkTest : public test::ProcessTest {
 protected:
  InterfacePtr<COMEventSink> sink = make<COMEventSink>(std::span(&kTickEvents, 1), true);
  InterfacePtr<Listener> first = make<Listener>();
  InterfacePtr<Listener> second = make<Listener>();
  InterfacePtr<IContext_> context(const InterfacePtr<Listener>& listener) {
    return query<IContext_>(static_cast<IValue*>(listener.get()));
  }
};

TEST_F(COMEventSinkTest, CallsTheFirstHandlerOnly) {
  EXPECT_EQ(fire(sink.get(), kTick), DISP_E_MEMBERNOTFOUND);
  sink->addHandler(kTick, context(first).get(), kOnTick);
  sink->addHandler(kTick, context(second).get(), kOnTick);
  OwnedVariant oneHolder = test::number(1);
  VARIANT& one = oneHolder.get();
  EXPECT_EQ(fire(sink.get(), kTick, {one}), S_OK);
  EXPECT_THAT(first->heard, testing::ElementsAre(u"1;;3;"));
  EXPECT_TRUE(second->heard.empty());

  EXPECT_TRUE(sink->removeHandler(kTick, context(first).get(), kOnTick));
  EXPECT_FALSE(sink->removeHandler(kTick, context(first).get(), kOnTick));
  EXPECT_EQ(fire(sink.get(), kTick, {one}), S_OK);
  EXPECT_EQ(second->heard.size(), 1u);
  EXPECT_TRUE(sink->removeHandler(kTick, context(second).get(), kOnTick));
  EXPECT_EQ(sink->handlerCount(), 0u);
  EXPECT_EQ(fire(sink.get(), kTick, {one}), S_OK);
  EXPECT_EQ(first->heard.size() + second->heard.size(), 2u);
}

TEST_F(COMEventSinkTest, NamedArgumentsGoToTheirParameters) {
  sink->addHandler(kTick, context(first).get(), kOnTick);
  OwnedVariant fiveHolder = test::number(5);
  VARIANT& five = fiveHolder.get();
  OwnedVariant sixHolder = test::number(6);
  VARIANT& six = sixHolder.get();
  EXPECT_EQ(fire(sink.get(), kTick, {five, six}, {1, 0}), S_OK);
  EXPECT_THAT(first->heard, testing::ElementsAre(u"6;5;3;"));
  EXPECT_EQ(fire(sink.get(), kTick, {five}, {1}), DISP_E_PARAMNOTOPTIONAL);
}

TEST_F(COMEventSinkTest, ParametersWithoutTheirListsAreRefused) {
  sink->addHandler(kTick, context(first).get(), kOnTick);
  OwnedVariant one = test::number(1);
  DISPID parameter = 0;
  for (DISPPARAMS params : {DISPPARAMS{nullptr, nullptr, 3, 0}, DISPPARAMS{nullptr, &parameter, 1, 1},
                            DISPPARAMS{&one.get(), nullptr, 1, 1}}) {
    EXPECT_EQ(sink->Invoke(kTick, kNullGuid, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), E_INVALIDARG);
  }
  EXPECT_TRUE(first->heard.empty());
  LPOLESTR name = const_cast<LPOLESTR>(u"OnTick");
  EXPECT_EQ(sink->GetIDsOfNames(kNullGuid, &name, 1, 0, nullptr), E_POINTER);
}

TEST_F(COMEventSinkTest, AnswersForTheEventInterfaceAndTheHandlersNames) {
  sink->addHandler(kTick, context(first).get(), kOnTick);
  EXPECT_TRUE(query<IDispatch>(InterfacePtr<IUnknown>(query<IUnknown>(sink))));
  void* found = nullptr;
  ASSERT_EQ(sink->QueryInterface(kTickEvents, &found), S_OK);
  EXPECT_EQ(found, static_cast<IDispatch*>(sink.get()));
  static_cast<IDispatch*>(found)->Release();
  EXPECT_EQ(sink->QueryInterface("0d3f5a61-2b7c-4e90-8f14-a6c2e7d95b03"_guid, &found), E_NOINTERFACE);

  std::vector<char16_t*> names{const_cast<char16_t*>(u"ontick"), const_cast<char16_t*>(u"OnStop")};
  DISPID ids[2] = {};
  EXPECT_EQ(sink->GetIDsOfNames(kNullGuid, names.data(), 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_THAT(ids, testing::ElementsAre(kTick, DISPID_UNKNOWN));
}

TEST_F(COMEventSinkTest, AnUnknownInterfaceNamesNothingWithoutReadingTheNames) {
  sink->addHandler(kTick, context(first).get(), kOnTick);
  DISPID ids[2] = {kTick, kTick};
  EXPECT_EQ(sink->GetIDsOfNames("00000000-0000-0000-0000-000000000001"_guid, nullptr, 2, 0, ids),
            DISP_E_UNKNOWNINTERFACE);
  EXPECT_THAT(ids, testing::ElementsAre(DISPID_UNKNOWN, DISPID_UNKNOWN));
  EXPECT_EQ(sink->GetIDsOfNames(kNullGuid, nullptr, 2, 0, ids), E_POINTER);
}

TEST_F(COMEventSinkTest, IsNotMistakenForAServedValue) {
  EXPECT_EQ(exported_value(sink.get()), nullptr);
  EXPECT_NE(query<ICOMObjectAccess>(dispatch_to_value(sink.get())), nullptr);
}

TEST_F(COMEventSinkTest, AHandlerThatDetachesItselfRunsOnceAndTheSinkGoes) {
  sink->addHandler(kTick, context(first).get(), kOnStop);
  IDispatch* events = sink.get();
  g_sink = std::move(sink);
  EXPECT_EQ(fire(events, kTick), S_OK);
  EXPECT_THAT(first->heard, testing::ElementsAre(u"stop"));
  EXPECT_FALSE(g_sink);
}

}  // namespace
}  // namespace vorn
