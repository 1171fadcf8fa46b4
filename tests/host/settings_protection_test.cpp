#include <vorn/errors/exceptions.h>
#include <vorn/files/storages.h>
#include <vorn/host/settings/profile.h>
#include <vorn/host/settings/unsafe_operations.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/scom/stream_adapter.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/security_context.h>
#include <vorn/threads/thread.h>
#include <vorn/values/value.h>

#include "platform/clock.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/scratch_folder.h"
#include "support/script.h"
#include "support/storages.h"

namespace vorn::test {
namespace {

/// What the host's services answer in these tests.
struct Host {
  WString hostText;
  bool enabled = true;
  bool permits = false;
  int queries = 0;
  int32_t secondChance = kSecondChanceRefuse;
};
Host host;

class Settings final : public ImplementsAggregatable<Settings, IUnsafeProtectionSettings> {
 public:
  void getState(State& state) override { state = {host.hostText, host.enabled}; }
};
class Permissions final : public ImplementsAggregatable<Permissions, IUnsafeOperationPermissions> {
 public:
  bool isPermitted(const CString& identity, UnsafeAction) override {
    ++host.queries;
    return host.permits && identity.view() == "mod";
  }
};
class SecondChance final : public ImplementsAggregatable<SecondChance, IUnsafeOperationSecondChance> {
 public:
  int32_t ask(const InteractiveSecurityException&) override { return host.secondChance; }
};

constexpr GUID kSettingsClsid = "6c1d0f8e-7a0b-4e73-8d6b-0a9c5e2f1b01"_guid;
constexpr GUID kPermissionsClsid = "6c1d0f8e-7a0b-4e73-8d6b-0a9c5e2f1b02"_guid;
constexpr GUID kSecondChanceClsid = "6c1d0f8e-7a0b-4e73-8d6b-0a9c5e2f1b03"_guid;
const ServiceEntry<Settings, IUnsafeProtectionSettings> kSettingsClass{kSettingsClsid};
const ServiceEntry<Permissions, IUnsafeOperationPermissions> kPermissionsClass{kPermissionsClsid};
const ServiceEntry<SecondChance, IUnsafeOperationSecondChance> kSecondChanceClass{kSecondChanceClsid};

/// Starts a minute after the latest time that the clock before it showed, so that each test reads the patterns afresh.
class LaterClock final : public platform::Clock {
 public:
  LaterClock() { base += 61'000; }
  ~LaterClock() { base += extra; }

  uint64_t monotonicNanoseconds() const noexcept override {
    return Clock::monotonicNanoseconds() + (base + extra) * 1'000'000;
  }

  static inline uint64_t base = 0;
  uint64_t extra = 0;
};

class SettingsProtectionTest : public ProcessTest {
 protected:
  SettingsProtectionTest() {
    host = Host{};
    current_service<IProfile>()->setValue(kPropDirConf, kProfileSrcNull,
                                          Value(WString(folder.url().fullPathName()) + u"/"));
  }

  void guarded(const char* source = "file:///srv/lib/tools.mod") {
    ExecModuleSecurityContext context;
    context.protection = 1;
    context.scope = 1;
    context.moduleIdentity = "mod";
    context.moduleName = u"Tools";
    context.sourceUrl = tsu::from_utf8(source);
    current_thread()->setExecModuleSecurityContext(&context);
  }

  IUnsafeOperationGuard& guard() { return *current_service<IUnsafeOperationGuard>(); }

  std::optional<InteractiveSecurityException> refusal(const WString& command) {
    return raised<InteractiveSecurityException>([&] { guard().checkOSExecute(command); });
  }

  ScratchFolder folder;
  LaterClock clock;
  platform::ThreadClockOverride useClock{clock};
};

TEST_F(SettingsProtectionTest, GuardedCodeIsRefusedWithTheModuleAndItsSource) {
  EXPECT_FALSE(refusal(u"ls"));
  guarded();
  const auto refused = refusal(u"rm -rf");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->action(), UnsafeAction::OSExecute);
  EXPECT_EQ(refused->moduleIdentity().view(), "mod");
  EXPECT_TRUE(refused->madeByCheck());
  EXPECT_EQ(utf8(refused->descr()), "Module Tools from /srv/lib/tools.mod tries to run the command rm -rf");

  guarded("https://example.org/tools.mod");
  const auto elsewhere = raised<InteractiveSecurityException>([&] { guard().checkUserManagement(); });
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(utf8(elsewhere->descr()), "Module Tools tries to manage users");
}

TEST_F(SettingsProtectionTest, TheHostMayPermitOrSwitchOff) {
  // A binary's attachment is reported to the host even from code that isn't guarded.
  guard().checkAttachBinary(u"comp.so");
  EXPECT_EQ(host.queries, 1);
  guarded();
  host.permits = true;
  EXPECT_FALSE(refusal(u"ls"));
  host.permits = false;
  host.enabled = false;
  EXPECT_FALSE(refusal(u"ls"));
}

TEST_F(SettingsProtectionTest, ConfiguredPatternsLeaveHostTextsUnguarded) {
  folder.write("conf.cfg", "DisableUnsafeActionProtection= Base1;Base2 \r\n");
  guarded();
  host.hostText = u"base2";
  EXPECT_FALSE(refusal(u"ls"));
  host.hostText = u"Base3";
  EXPECT_TRUE(refusal(u"ls"));
  host.hostText = u"";
  EXPECT_TRUE(refusal(u"ls"));

  // The file is read again only once a minute has passed; a bad pattern matches nothing.
  host.hostText = u"Base3";
  folder.write("conf.cfg", "DisableUnsafeActionProtection=(bad;.*");
  clock.extra = 59'000;
  EXPECT_TRUE(refusal(u"ls"));
  clock.extra = 61'000;
  EXPECT_FALSE(refusal(u"ls"));
}

TEST_F(SettingsProtectionTest, PatternsAreReadAgainAfterTheClockWraps) {
  // Moves the millisecond clock to `target`.
  const auto setClock = [&](uint32_t target) { clock.extra += target - get_milliseconds(); };
  guarded();
  host.hostText = u"Base1";
  setClock(UINT32_MAX - 70'000);
  EXPECT_TRUE(refusal(u"ls"));
  folder.write("conf.cfg", "DisableUnsafeActionProtection=Base1");
  setClock(10'000);
  EXPECT_FALSE(refusal(u"ls"));
}

TEST_F(SettingsProtectionTest, TheSecondChanceDecides) {
  guarded();
  host.secondChance = 1;
  EXPECT_FALSE(refusal(u"ls"));
  host.secondChance = kSecondChanceStop;
  EXPECT_TRUE(raised<ContextException>([&] { guard().checkOSExecute(u"ls"); }));
  host.secondChance = kSecondChanceRefuse;
  EXPECT_TRUE(refusal(u"ls"));
}

TEST_F(SettingsProtectionTest, WithoutTheHostsServicesProtectionIsOnAndNothingIsPermitted) {
  for (const GUID& clsid : {kSettingsClsid, kPermissionsClsid, kSecondChanceClsid}) process().revokeService(clsid);
  guard().checkAttachBinary(u"comp.so");
  guarded();
  host.permits = true;
  const auto refused = raised<InteractiveSecurityException>([&] { guard().checkAttachBinary(u"comp.so"); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->action(), UnsafeAction::AttachBinary);
  EXPECT_EQ(host.queries, 0);
}

TEST_F(SettingsProtectionTest, ARefusalIsStoredWithItsFields) {
  const InteractiveSecurityException original("mod", UnsafeAction::ModuleLoad, u"refused");
  std::string text = stored_bytes(StorageForm::Text, [&](IOutPersistenceStorage& out) { original.serialize(&out); });
  // What a later version adds is skipped.
  text.insert(text.rfind('}'), ",\"later\"");
  InteractiveSecurityException read;
  read.deserialize(open_storage(StorageForm::Text, text).get());
  EXPECT_EQ(utf8(read.descr()), "refused");
  EXPECT_EQ(read.moduleIdentity().view(), "mod");
  EXPECT_EQ(read.action(), UnsafeAction::ModuleLoad);
  EXPECT_TRUE(read.madeByCheck());
}

TEST_F(SettingsProtectionTest, TheDescriptionTypeHoldsOneFlag) {
  for (const char16_t* name : {u"UnsafeOperationProtectionDescription", u"ОписаниеЗащитыОтОпасныхДействий",
                               u"UnsafeActionProtectionDescription"}) {
    const Value description = construct(name, {1, u"ignored"});
    EXPECT_EQ(get_property(description, u"UnsafeOperationWarnings").equals(true), true) << utf8(name);
  }
  const Value description = construct(u"UnsafeOperationProtectionDescription");
  set_property(description, u"WarnAboutUnsafeActions", false);
  EXPECT_FALSE(query<IUnsafeOperationProtectionDescription>(description.getIValue())->warnings());
  EXPECT_TRUE(raised<ContextException>([&] { set_property(description, u"UnsafeOperationWarnings", 1); }));
}

}  // namespace
}  // namespace vorn::test
