#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/resources/resource_bundle.h>

#include "fakes.h"
#include "support/process_test.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

using Module = ProcessTest;

/// A service that notes whether the class `id(1)` was there when it started.
class Early final : public ImplementsAggregatable<Early, ITagged> {
 public:
  int tag() override { return sawClass_; }

 private:
  bool sawClass_ = current_process()->hasClass(id(1));
};

TEST_F(Module, RegistersItsClassesAndThenStartsItsServices) {
  SCOM_ResourceBundle texts("extra");
  SCOM_Module module("extra", &texts);
  const ClassEntry<Plain> named(
      id(1), {.names = {u"One", u"Один"}, .categories = {id(7)}, .requiredCategories = {id(8)}}, module);
  const ServiceEntry<Early, ITagged> service(id(2), module);

  module.registerAll(&process(), &registrar());
  EXPECT_THAT(process().namesOfClass(id(1)), ElementsAre(u"One", u"Один"));
  EXPECT_THAT(process().categoriesOfClass(id(1)), ElementsAre(id(7)));
  EXPECT_EQ(process().classModule(id(1)), "extra");
  EXPECT_EQ(process().findResourceBundle("extra"), &texts);
  EXPECT_EQ(current_service<ITagged>()->tag(), 1);

  module.revokeAll(nullptr, &registrar());
  EXPECT_FALSE(process().hasClass(id(1)));
  EXPECT_TRUE(process().findResourceBundle("extra"));
  module.revokeAll(&process(), &registrar());
  EXPECT_FALSE(process().findResourceBundle("extra"));
  EXPECT_TRUE(current_service<ITagged>());
}

TEST_F(Module, AClassWhoseEntryIsGoneIsNoLongerCreated) {
  SCOM_Module module("extra");
  {
    const ClassEntry<Plain> entry(id(1), {}, module);
    module.registerAll(&process(), &registrar());
    EXPECT_TRUE(create_instance<ITagged>(id(1)));
  }
  EXPECT_FALSE(create_instance<ITagged>(id(1)));
}

TEST_F(Module, TheFirstToRegisterFixesTheVersion) {
  const SCOM_ProcessData data;
  SCOM_Module("first", nullptr, "1.2").registerAll(data.process(), data.registrar());
  SCOM_Module("second", nullptr, "1.2").registerAll(data.process(), data.registrar());
  EXPECT_EQ(data.process()->getVersion2(), "first");

  const struct {
    const char *name, *version;
    const char16_t* text;
  } cases[] = {
      {"third", "1.2.0",
       u"The version of component 'third' (1.2.0) differs from that of the root module 'first' (1.2)"},
      {"a b", "1.2 ", u"The version of component '%s' () differs from that of the root module 'first' (1.2)"},
  };
  for (const auto& [name, version, text] : cases) {
    SCOM_Module module(name, nullptr, version);
    const ClassEntry<Plain> entry(id(1), {}, module);
    const auto error = caught<VersionException>([&] { module.registerAll(data.process(), data.registrar()); });
    EXPECT_EQ(error.descr(), text);
    EXPECT_EQ(error.requestedVersion(), "1.2");
    EXPECT_FALSE(data.process()->hasClass(id(1)));
  }
}

TEST(ClassFactory, AnswersWithTheComponentModelsCodes) {
  SCOM_Module module("extra");
  const ClassEntry<Plain> plain(id(1), {}, module);
  const ServiceEntry<Part, ITagged> service(id(2), module);
  Tagged<ImplementsOwned> outer;

  const struct {
    uint32_t number;
    IUnknown* outer;
    GUID iid;
    HRESULT result;
  } cases[] = {
      {1, nullptr, ITagged::kIid, S_OK},
      {1, nullptr, id(9), E_NOINTERFACE},
      {1, &outer, IUnknown::kIid, CLASS_E_NOAGGREGATION},
      {2, nullptr, ITagged::kIid, E_FAIL},
      {2, &outer, ITagged::kIid, CLASS_E_NOAGGREGATION},
      {2, &outer, IUnknown::kIid, S_OK},
  };
  InterfacePtr<IClassFactory> factory;
  for (const auto& request : cases) {
    ASSERT_EQ(module.getClassObject(id(request.number), factory.put()), S_OK);
    InterfacePtr<IUnknown> object;
    EXPECT_EQ(factory->CreateInstance(request.outer, request.iid, object.putVoid()), request.result);
    EXPECT_EQ(Plain::alive + Part::alive, request.result == S_OK);
    EXPECT_EQ(factory->CreateInstance(request.outer, request.iid, nullptr), E_POINTER);
  }
  EXPECT_EQ(factory, service.factory());
  EXPECT_EQ(module.getClassObject(id(9), factory.put()), CLASS_E_CLASSNOTAVAILABLE);
}

std::vector<int> hookCalls;

template <int N>
struct Hooked final : Implements<Hooked<N>, IUnknown> {
  static void objectMain(bool starting) { hookCalls.push_back(starting ? N : -N); }
};

TEST(ClassMap, HooksRunOnceAtEachEndInTheMapsOrder) {
  SCOM_Module module("extra");
  const ClassEntry<Hooked<1>> first(id(1), {}, module);
  { const ClassEntry<Hooked<3>> gone(id(3), {}, module); }
  const ClassEntry<Hooked<2>> second(id(2), {}, module);

  hookCalls.clear();
  module.initialize();
  module.initialize();
  module.cleanup();
  module.cleanup();
  EXPECT_THAT(hookCalls, ElementsAre(2, 1, -2, -1));
}

}  // namespace
}  // namespace vorn::test
