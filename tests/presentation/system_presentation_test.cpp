/*
 * Checks the settings, styles, events and locales of the presentation service that belongs to the
 * current process. A provider, when set, answers in place of stored settings, and the current
 * style is looked for in the provider, then in the style set, then in the standard one. An event
 * recipient made before the changes writes down what it hears, which shows both the calls that
 * raise events and their order. The compatibility version is shared with the process and decides
 * where format locales come from and, when notified, which standard style is in use.
 */
#include <thread>

#include <vorn/presentation/standard_style.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/events.h>

#include "presentation/style_doubles.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

/// Counts the two events of the service, in the order heard.
class EventLog final : public Implements<EventLog, IEventRecipient>, public EventRecipientImplBase {
 public:
  // Subscribes while being built, so a test must make the log before the change it wants to hear.
  EventLog() : EventRecipientImplBase(this) {
    subscribe(kDefaultStyleChangedEvent);
    subscribe(kPicturesChangedEvent);
  }

  void onEvent(const GUID& event, IUnknown* sender, IUnknown* argument) override {
    // One letter for each event keeps the order: a picture change followed by a style change reads
    // "PS".
    heard += event == kDefaultStyleChangedEvent ? 'S' : 'P';
    // Both events are expected to carry neither sender nor argument; a mark here would break the
    // string comparisons.
    if (sender || argument) heard += '!';
  }

  std::string heard;
};

class SystemPresentationTest : public ProcessTest {
 protected:
  ISystemPresentation& service = *get_system_presentation();
};

TEST_F(SystemPresentationTest, IsTheServiceOfTheCurrentProcess) {
  EXPECT_EQ(query_system_presentation(&process()), &service);
  EXPECT_EQ(query_system_presentation(nullptr), nullptr);
  // The service is found through the calling thread's process, and a new thread has none. Joining
  // at once keeps the check inside the test.
  std::thread([] { EXPECT_EQ(get_system_presentation(), nullptr); }).join();
}

TEST_F(SystemPresentationTest, NewServiceHasTheDefaultSettings) {
  EXPECT_EQ(service.getCompatibilityVersion(), 80324);
  EXPECT_EQ(service.getAuxiliaryVersion(), 80324);
  EXPECT_EQ(service.getStandardStyleVariant(), 2);
  EXPECT_EQ(service.getIntegerSettingA(), 0);
  EXPECT_EQ(service.getIntegerSettingB(), 1);
  EXPECT_EQ(service.getTextSetting(), u"");
  EXPECT_FALSE(service.getFlagSetting());
  EXPECT_EQ(service.getAttachment(), nullptr);
  EXPECT_EQ(service.getProvider(), nullptr);
}

TEST_F(SystemPresentationTest, ProviderAnswersInPlaceOfTheStoredSettings) {
  // The stored values all differ from the provider's answers, so each getter shows which of the
  // two it used.
  service.setStandardStyleVariant(16);
  service.setIntegerSettingA(3);
  service.setIntegerSettingB(4);
  service.setTextSetting(u"stored");
  service.setAuxiliaryVersion(5);

  const auto provider = make<FakeProvider>();
  service.setProvider(provider.get());
  EXPECT_EQ(service.getProvider(), provider);
  EXPECT_EQ(service.getStandardStyleVariant(), 7);
  EXPECT_EQ(service.getIntegerSettingA(), 9);
  EXPECT_EQ(service.getIntegerSettingB(), 8);
  EXPECT_EQ(service.getTextSetting(), u"provided");
  EXPECT_TRUE(service.getFlagSetting());
  // The auxiliary version is not asked of the provider: the stored 5 shows through.
  EXPECT_EQ(service.getAuxiliaryVersion(), 5);

  service.setProvider(nullptr);
  // The provider only hid the stored settings, so they return unchanged once it is gone.
  EXPECT_EQ(service.getStandardStyleVariant(), 16);
  EXPECT_EQ(service.getIntegerSettingA(), 3);
  EXPECT_EQ(service.getIntegerSettingB(), 4);
  EXPECT_EQ(service.getTextSetting(), u"stored");
  EXPECT_FALSE(service.getFlagSetting());
  service.setFlagSetting(true);
  EXPECT_TRUE(service.getFlagSetting());
}

TEST_F(SystemPresentationTest, CurrentStyleIsTheProvidersThenTheOneSetThenTheStandardStyle) {
  const InterfacePtr<IOxStyle> standard = service.getStandardStyle();
  // With true, only a provider's style or one set by hand is returned, and null if there is
  // neither; with false, the standard style fills the gap.
  EXPECT_EQ(service.getStyle(true), nullptr);
  EXPECT_EQ(service.getStyle(false), standard);

  const auto log = make<EventLog>();
  const auto set = make<FakeStyle>();
  service.setStyle(set.get());
  EXPECT_EQ(log->heard, "S");
  EXPECT_EQ(service.getStyle(true), set);

  const auto provider = make<FakeProvider>();
  service.setProvider(provider.get());
  // A provider without a style does not hide the one that was set.
  EXPECT_EQ(service.getStyle(true), set);
  // The provider is asked at each call, so a style given to it later counts without setting it
  // again.
  provider->style = make<FakeStyle>();
  EXPECT_EQ(service.getStyle(true), provider->style);

  service.setProvider(nullptr);
  service.setStyle(nullptr);
  EXPECT_EQ(service.getStyle(false), standard);
  // The two S come from the two setStyle calls. Setting or removing the provider raised no event,
  // although it changed the current style.
  EXPECT_EQ(log->heard, "SS");
}

TEST_F(SystemPresentationTest, KeepsTheAttachmentCounted) {
  const auto attachment = make<FakeStyle>();
  service.setAttachment(attachment.get());
  EXPECT_EQ(service.getAttachment(), InterfacePtr<IUnknown>(attachment.get()));
  service.setAttachment(nullptr);
  EXPECT_EQ(service.getAttachment(), nullptr);
}

TEST_F(SystemPresentationTest, ReleasesReplacedObjectsAfterUnlocking) {
  // Each destructor calls the service: under the lock that would never return.
  const auto calling = [this] {
    auto style = make<FakeStyle>();
    style->onDestroy = [this] { static_cast<void>(service.getStyle(false)); };
    return style;
  };
  // The temporary reference ends with this statement, which leaves the service as the last owner.
  // The null on the next line therefore runs the destructor from within the service's own call.
  service.setStyle(calling().get());
  service.setStyle(nullptr);
  service.setAttachment(calling().get());
  service.setAttachment(nullptr);
  auto provider = make<FakeProvider>();
  provider->style = calling();
  service.setProvider(provider.get());
  // Gives up the test's reference first, so that the call below destroys the provider and, with
  // it, the style it holds.
  provider = nullptr;
  service.setProvider(nullptr);
  EXPECT_EQ(service.getStyle(true), nullptr);
}

TEST_F(SystemPresentationTest, OldestModesRenewTheStandardStyleOnlyWhenNotified) {
  const auto log = make<EventLog>();
  const InterfacePtr<IOxStyle> standard = service.getStandardStyle();

  service.setCompatibilityVersion(80316, true);
  EXPECT_EQ(compatibility_version(), 80316);
  // This version keeps the standard style object, yet notifying still raises both events, pictures
  // first.
  EXPECT_EQ(service.getStandardStyle(), standard);
  EXPECT_EQ(log->heard, "PS");

  service.setCompatibilityVersion(1, false);
  EXPECT_EQ(service.getCompatibilityVersion(), 1);
  // Without notification the new version is stored, but the variant stays at 2 and nothing is
  // heard.
  EXPECT_EQ(service.getStandardStyleVariant(), 2);
  EXPECT_EQ(log->heard, "PS");

  // The version is already 1 here, so the notification alone is what renews the style.
  service.setCompatibilityVersion(1, true);
  EXPECT_EQ(service.getStandardStyleVariant(), 1);
  EXPECT_NE(service.getStandardStyle(), standard);
  EXPECT_EQ(log->heard, "PSPS");
}

TEST_F(SystemPresentationTest, CompatibilityVersionIsTheProcesssOwn) {
  // Setting it on the process and on the service must show in both directions, so the service may
  // not keep a copy.
  set_compatibility_version(process(), 80320);
  EXPECT_EQ(service.getCompatibilityVersion(), 80320);
  service.setCompatibilityVersion(80321, false);
  EXPECT_EQ(compatibility_version(&process()), 80321);
}

TEST_F(SystemPresentationTest, FormatLocalesFollowTheThreadUnlessInTheOldestModes) {
  // Thread and process get different locales, so each answer tells which one it came from.
  useLocale(u"ru_RU");
  process().setLocale(Locale(u"de_DE"));
  EXPECT_EQ(service.getNumberFormatLocale(), Locale(u"ru_RU"));
  EXPECT_EQ(service.getDateFormatLocale(), Locale(u"ru_RU"));
  service.setCompatibilityVersion(2, false);
  EXPECT_EQ(service.getNumberFormatLocale(), Locale(u"de_DE"));
  EXPECT_EQ(service.getDateFormatLocale(), Locale(u"de_DE"));
}

}  // namespace
}  // namespace vorn::test
