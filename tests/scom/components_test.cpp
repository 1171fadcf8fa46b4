#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/tech_log.h>
#include <vorn/module/init.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#include "probe_component.h"
#include "support/printers.h"
#include "support/raised.h"
#include "support/test_process.h"

namespace vorn::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

std::vector<std::string> calls;
std::vector<WString> techLog;
std::function<void(std::string_view call)> onCall;

class Observer final : public Implements<Observer, IProbeObserver, ITechLogHandler> {
 public:
  void onMain(const char* component, ComponentPhase phase) override {
    const std::string call = (phase == ComponentPhase::Load ? "+" : "-") + std::string(component);
    calls.push_back(call);
    if (onCall) onCall(call);
  }
  void write(const Exception&, const WString& extra) override { techLog.push_back(extra); }
};

const ClassEntry<Observer> kObserverClass{kProbeObserverClsid, {.categories = {ITechLogHandler::kIid}}};

bool in_memory(std::string_view file) {
  std::ifstream maps("/proc/self/maps");
  return std::string(std::istreambuf_iterator<char>(maps), {}).find(file) != std::string::npos;
}

std::string text_of(const Exception& error) { return utf8(error.descr()); }

class Components : public testing::Test {
 protected:
  Components() {
    calls.clear();
    techLog.clear();
    onCall = nullptr;
  }

  SCOM_Process& process() { return running->process(); }

  SCOM_Exception loadFailure(const char* name) {
    return caught<SCOM_Exception>([&] { process().loadComponentEx(name); });
  }

  std::optional<TestProcess> running{std::in_place};
};

TEST_F(Components, ClassesAndServicesComeWithTheFirstLoadAndGoWithTheLast) {
  const ModuleHandle handle = process().loadComponentEx("probe_a");
  EXPECT_EQ(process().loadComponent("PROBE_A"), handle);
  EXPECT_TRUE(create_instance_by_name<IProbe>(u"зонд"));
  EXPECT_TRUE(current_service<IProbe>());
  EXPECT_EQ(process().classModule(kProbeClsid), "a");

  process().unloadComponent(handle);
  EXPECT_THAT(calls, ElementsAre("+a"));
  EXPECT_TRUE(in_memory("probe_a.so"));

  process().unloadComponent(handle);
  process().unloadComponent(handle);
  EXPECT_THAT(calls, ElementsAre("+a", "-a"));
  EXPECT_FALSE(in_memory("probe_a.so"));
  EXPECT_FALSE(process().hasClass(kProbeClsid));
  EXPECT_FALSE(current_service<IProbe>());

  process().loadComponentEx("probe_a");
  EXPECT_TRUE(current_service<IProbe>());
}

TEST_F(Components, ShutDownGoesFromTheLastLoadedToTheFirst) {
  for (const char* name : {"probe_a", "probe_b", "probe_a"}) process().loadComponentEx(name);
  running.reset();
  EXPECT_THAT(calls, ElementsAre("+a", "+b", "-b", "-a"));
  EXPECT_FALSE(in_memory("probe_a.so"));
  EXPECT_FALSE(in_memory("Probe_B.so"));
}

TEST_F(Components, AComponentMayLoadAndUnloadAnother) {
  SCOM_Process& host = process();
  ModuleHandle inner = nullptr;
  onCall = [&](std::string_view call) {
    if (call == "+a") inner = host.loadComponentEx("probe_b");
    if (call == "-a") host.unloadComponent(inner);
  };
  host.loadComponentEx("probe_a");
  running.reset();
  EXPECT_THAT(calls, ElementsAre("+a", "+b", "-a", "-b"));
}

TEST_F(Components, ProcessesShareALibraryAndAHoldOutlivesThem) {
  process().loadComponentEx("probe_a");
  TestProcess().process().loadComponentEx("probe_a");
  EXPECT_THAT(calls, ElementsAre("+a", "+a", "-a"));
  EXPECT_TRUE(create_instance<IProbe>(kProbeClsid));

  auto hold = hold_component_libraries(&process());
  running.reset();
  EXPECT_TRUE(in_memory("probe_a.so"));
  hold.reset();
  EXPECT_FALSE(in_memory("probe_a.so"));
}

TEST_F(Components, ALibraryWithoutAnEntryPointOfItsOwnIsAcceptedWithoutACall) {
  EXPECT_TRUE(process().loadComponentEx("probe_plain"));
  EXPECT_THAT(calls, IsEmpty());
}

TEST_F(Components, AMissingLibraryIsLoggedUnlessItIsQuiet) {
  const SCOM_Exception error = loadFailure("absent");
  EXPECT_EQ(error.reason(), SCOM_Exception::Reason::LoadFailed);
  EXPECT_THAT(text_of(error), AllOf(StartsWith("Cannot open the library of component 'absent': 126(0x0000007E): "),
                                    HasSubstr("absent.so")));
  EXPECT_EQ(get_lib_file_name("absent"), u"absent.so");

  process().addQuietComponent("absent");
  EXPECT_FALSE(process().loadComponent("absent"));
  EXPECT_FALSE(process().loadComponent("Absent"));
  EXPECT_THAT(techLog, ElementsAre(u"LoadComponent(Absent)"));
}

TEST_F(Components, NothingLoadsAfterShutDown) {
  const auto data = running->rootProcess().processData();
  data->shutdown();
  EXPECT_FALSE(process().loadComponent("probe_a"));
  data->releaseComponentLoader();
  EXPECT_FALSE(process().loadComponent("probe_a"));
  EXPECT_THAT(calls, IsEmpty());
}

// A library that fails stays open for good, so these tests keep to the one that no other test watches.
TEST_F(Components, AnotherVersionIsRefusedUnderTheLibrarysName) {
  EXPECT_EQ(text_of(loadFailure("probe_old")),
            "The version of component 'probe_old' (0.9.0.0) differs from that of the root module 'vornmod' (" +
                std::string(kPlatformVersion) + ")");
  EXPECT_FALSE(process().hasClass(kProbeClsid));

  onCall = [](auto) { throw VersionException(u"%n%d %s %s", "1"); };
  EXPECT_EQ(text_of(loadFailure("probe_old")), "%n%d probe_old %s");
}

TEST_F(Components, AFailingEntryPointBecomesTheInnerException) {
  onCall = [](auto) { throw IllegalStateException(); };
  const SCOM_Exception error = loadFailure("probe_old");
  EXPECT_EQ(text_of(error), "Error loading component 'probe_old'");
  ASSERT_TRUE(error.inner());
  EXPECT_THROW(error.inner()->rethrow(), IllegalStateException);

  onCall = [](auto) { throw std::runtime_error("foreign"); };
  EXPECT_THROW(process().loadComponent("probe_old"), std::runtime_error);
  running.reset();
  EXPECT_THAT(calls, ElementsAre("+no name", "+no name"));
}

TEST_F(Components, AnAddressIsFoundInItsModuleOnceAComponentIsLoaded) {
  const auto ownAddress = reinterpret_cast<uintptr_t>(&in_memory);
  EXPECT_FALSE(find_loaded_module(ownAddress));

  process().loadComponentEx("probe_a");
  const uintptr_t address = current_service<IProbe>()->address();
  const auto component = find_loaded_module(address);
  ASSERT_TRUE(component);
  EXPECT_EQ(component->name, "probe_a.so");
  EXPECT_FALSE(component->foreign);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(address - component->offset), 4), "\177ELF");

  const auto program = find_loaded_module(ownAddress);
  ASSERT_TRUE(program);
  EXPECT_EQ(program->name, "scom_test");
  EXPECT_TRUE(program->foreign);
  EXPECT_FALSE(find_loaded_module(1));
  EXPECT_FALSE(find_loaded_module(reinterpret_cast<uintptr_t>(&address)));
}

using ComponentsDeathTest = Components;

TEST_F(ComponentsDeathTest, AnInitManagerKeepsLibrariesInMemory) {
  const auto endProcess = [&] {
    const VornInitManager manager;
    process().loadComponentEx("probe_a");
    running.reset();
    std::_Exit(calls.back() == "-a" && in_memory("probe_a.so") ? 0 : 1);
  };
  EXPECT_EXIT(endProcess(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn::test
