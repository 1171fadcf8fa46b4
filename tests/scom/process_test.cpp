#include "support/process_test.h"

#include <thread>

#include <gmock/gmock.h>

#include <vorn/calendar/time_zone.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/events.h>
#include <vorn/threads/attached_thread.h>

#include "fakes.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using ProcessObject = ProcessTest;

TEST_F(ProcessObject, StartsWithItsOwnDefaults) {
  useLocale(u"ru_RU");
  set_compatibility_version(process(), 80216);
  EXPECT_EQ(compatibility_version(), 80216);

  const SCOM_ProcessData data;
  SCOM_Process& fresh = *data.process();
  EXPECT_EQ(fresh.getLocale(), Locale::moduleDefault());
  EXPECT_EQ(fresh.getResourceLocale(), Locale::moduleDefault());
  EXPECT_EQ(fresh.getRoundMode(), NumericRoundMode::Round15as20);
  EXPECT_EQ(fresh.getBeginningOfCentury(), 1950u);
  EXPECT_EQ(fresh.getScriptVariant(), 0u);
  EXPECT_FALSE(fresh.isCOMInThreads());
  EXPECT_EQ(fresh.getVersion(), "");
  EXPECT_EQ(compatibility_version(&fresh), 80324);
  EXPECT_EQ(compatibility_version(nullptr), 80324);
}

TEST_F(ProcessObject, KeepsOneResourceBundleForEachModuleName) {
  SCOM_ResourceBundle first("extra");
  SCOM_ResourceBundle second("EXTRA");
  process().addResourceBundle(&first);
  process().addResourceBundle(&second);
  process().addResourceBundle(nullptr);
  process().removeResourceBundle(&first);
  EXPECT_EQ(process().findResourceBundle("Extra"), &second);
  process().removeResourceBundle(&second);
  EXPECT_EQ(process().findResourceBundle("Extra"), nullptr);
  EXPECT_EQ(process().findResourceBundle("VORNMOD"), &own_resource_bundle());
}

TEST_F(ProcessObject, AThreadsRegistryComesSecondAndIsSeenByThatThreadOnly) {
  const auto registry = new_bundle();
  for (const uint32_t number : {1, 2}) {
    add_class(*registry, number, 20, ClassKind::PerRequest, "thread");
    registry->registerCategory(id(number), id(7));
  }
  registry->registerName(id(1), u"Local");
  add_class(registrar(), 2, 10);
  registrar().registerCategory(id(2), id(7));

  EXPECT_FALSE(process().exchangeThreadRegistry(registry.get()));
  EXPECT_EQ(tag_named(process(), u"local"), 20);
  EXPECT_EQ(tag_of(process(), 2), 10);
  EXPECT_EQ(process().classModule(id(1)), "thread");
  EXPECT_EQ(process().classModule(id(2)), "fake");
  EXPECT_TRUE(process().implementsCategory(id(1), id(7)));
  EXPECT_THAT(process().classesOfCategory(id(7)), ElementsAre(id(2), id(1), id(2)));

  std::jthread([&] {
    EXPECT_FALSE(process().exchangeThreadRegistry(registry.get()));
    EXPECT_EQ(tag_of(process(), 1), 0);
    EXPECT_EQ(tag_of(process(), 2), 10);
  }).join();

  EXPECT_EQ(process().takeThreadRegistry(), registry);
  EXPECT_FALSE(process().hasClass(id(1)));
}

TEST_F(ProcessObject, HasNoClassesAfterShutDown) {
  add_class<Uncounted>(registrar(), 1, 1, ClassKind::PerBundle);
  const auto registry = new_bundle();
  add_class(*registry, 2, 2);
  process().exchangeThreadRegistry(registry.get());
  EXPECT_EQ(tag_of(process(), 1), 1);

  current_process_data()->shutdown();
  add_class(registrar(), 3, 3);
  EXPECT_EQ(Uncounted::alive, 0);
  EXPECT_FALSE(process().exchangeThreadRegistry(registry.get()));
  for (const uint32_t number : {1, 2, 3}) {
    EXPECT_EQ(tag_of(process(), number), 0);
    EXPECT_THAT(process().namesOfClass(id(number)), IsEmpty());
    EXPECT_FALSE(registrar().revokeClass(id(number)));
  }
}

TEST_F(ProcessObject, ARewrittenFactoryServesTheClassIdButNotTheNames) {
  add_class<Uncounted>(registrar(), 1, 10, ClassKind::PerBundle);
  registrar().registerName(id(1), u"One");
  rewrite_SCOM_class_factory(id(1), factory_of(11).get());
  EXPECT_EQ(tag_of(process(), 1), 11);
  EXPECT_EQ(tag_named(process(), u"One"), 10);

  rewrite_SCOM_class_factory(id(1), factory_of(12).get());
  EXPECT_EQ(tag_of(process(), 1), 11) << "the single object exists by now";

  revoke_SCOM_class(id(1));
  EXPECT_EQ(tag_named(process(), u"One"), 0);
  EXPECT_EQ(Uncounted::alive + Part::alive, 0);
}

TEST_F(ProcessObject, ServesThreadsWhileItsSettingsChangeAndUntilItEnds) {
  add_class(registrar(), 1, 1);
  add_class<Uncounted>(registrar(), 2, 2, ClassKind::PerBundle);
  SCOM_Process& shared = process();

  constexpr int kThreads = 3;
  std::atomic<int> working = 0;
  const auto work = [&] {
    ++working;
    for (int round = 0; round < 300; ++round) {
      EXPECT_EQ(tag_of(shared, 1) + tag_of(shared, 2), 3);
      current_event_service()->fire(id(7), nullptr, nullptr);
      shared.setNumericFormat(shared.getNumericFormat());
      shared.setDateFormat(shared.getDateFormat());
      shared.setBoolFormat(shared.getBoolFormat());
      shared.setTimeZone(shared.getTimeZone());
      shared.setLocale(shared.getResourceLocale());
      shared.addResourceBundle(shared.findResourceBundle("vornmod"));
    }
  };
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] { SharedPtr<CallingThread>::make(&rootProcess(), &shared)->call(work); });
  }
  while (working < kThreads) std::this_thread::yield();
  rootProcess().shutdown();
  EXPECT_EQ(Uncounted::alive + Part::alive, 0);
}

class Services : public ProcessTest {
 protected:
  static bool running() { return current_service<ITagged>() != nullptr; }
  bool start(uint32_t number) { return process().registerService(id(number), ITagged::kIid); }
};

TEST_F(Services, AServiceIsAPartOfTheProcessWhileItRuns) {
  add_class(registrar(), 1, 10, ClassKind::Service);
  add_class(registrar(), 2, 20, ClassKind::Service);
  EXPECT_TRUE(process().revokeService(id(1)));
  ASSERT_TRUE(start(1));
  EXPECT_FALSE(start(2)) << "the interface is taken";
  EXPECT_FALSE(process().registerService(id(1), IUnknown::kIid)) << "the class is running";

  EXPECT_EQ(current_service<ITagged>()->tag(), 10);
  EXPECT_EQ(query<ITagged>(&process()), current_service<ITagged>());
  EXPECT_EQ(query<SCOM_Process>(current_service<ITagged>()), &process());
  EXPECT_FALSE(query<SCOM_ClassRegistrar>(&process()));
  EXPECT_EQ(tag_of(process(), 1), 0);
  EXPECT_FALSE(registrar().revokeClass(id(1)));

  EXPECT_TRUE(process().revokeService(id(1)));
  EXPECT_FALSE(running());
  EXPECT_FALSE(query<ITagged>(&process()));
  EXPECT_EQ(Part::alive, 0);
  EXPECT_TRUE(registrar().revokeClass(id(1)));
  EXPECT_FALSE(start(1));
  EXPECT_TRUE(start(2));
}

TEST_F(Services, RevokingAnUnknownClassRefusesItsNextStart) {
  EXPECT_FALSE(process().revokeService(id(1)));
  EXPECT_FALSE(process().revokeService(id(1)));
  add_class(registrar(), 1, 1, ClassKind::Service);
  EXPECT_FALSE(start(1));
  EXPECT_TRUE(start(1));
}

TEST_F(Services, AClassThatCannotServeIsNotStarted) {
  add_class<Plain>(registrar(), 1, 1, ClassKind::Service);
  add_class<Part>(registrar(), 2, 2, ClassKind::Service);
  registrar().registerClass(id(3), failing_factory(E_OUTOFMEMORY).get(), ClassKind::Service, "fake");
  EXPECT_FALSE(start(1));
  EXPECT_FALSE(process().registerService(id(2), id(9)));
  EXPECT_THROW(start(3), std::bad_alloc);
  EXPECT_EQ(Part::alive, 0);
}

/// Serves any interface ID, and notes its death and that of the process.
class Witness final : public ImplementsAggregatable<Witness, IEventRecipient>, EventRecipientImplBase {
 public:
  Witness(std::string* journal, char name) : EventRecipientImplBase(this), journal_(journal), name_(name) {
    subscribe(kProcessDeathEvent);
  }
  ~Witness() { *journal_ += name_; }

  void* queryOther(const IID&) { return asUnknown(); }
  void onEvent(const GUID&, IUnknown*, IUnknown*) override { *journal_ += '!'; }

 private:
  std::string* journal_;
  char name_;
};

TEST_F(Services, HearOfTheShutDownOnceAndDieLastFirst) {
  std::string journal;
  for (const char name : {'A', 'B', 'C'}) {
    registrar().registerClass(id(name), factory_of<Witness>(&journal, name).get(), ClassKind::Service, "fake");
    ASSERT_TRUE(process().registerService(id(name), id(name)));
  }
  current_process_data()->shutdown();
  current_process_data()->shutdown();
  EXPECT_EQ(journal, "!!!CBA");
  EXPECT_FALSE(current_event_service());
}

}  // namespace
}  // namespace vorn::test
