/*
 * Checks which external resources mode the host settles on, from a configuration file, a mode set
 * by call and the locale. The fixture points the profile at a scratch folder, and a fake locale
 * service reports whatever the shared hostLocale holds. A test first writes the file or changes
 * hostLocale, then calls fresh(), because a service that has given its mode doesn't look at the
 * locale again.
 */
#include <vorn/host/settings/external_resources_mode.h>
#include <vorn/host/settings/profile.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/ox_locale_info.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "support/process_test.h"
#include "support/scratch_folder.h"

namespace vorn::test {
namespace {

struct HostLocale {
  WString locale = u"en_US";
  WString region;
};
// Shared by the tests and the locale service, so a test can change the reported locale without
// holding the service. The fixture's constructor resets it, which keeps one test's locale out of
// the next.
HostLocale hostLocale;

class LocaleSettings final : public ImplementsAggregatable<LocaleSettings, ILocaleSettingsService> {
 public:
  OxLocaleInfo localeInfo() override {
    return OxLocaleInfo(hostLocale.locale, u'.', u',', u"3", OxLocaleInfo::NegativeOrder::OfLocale, u"No", u"Yes", {},
                        {}, false, 1);
  }
  WString regionText() override { return hostLocale.region; }
};

constexpr GUID kLocaleSettingsClsid = "9e4e3d1c-58a2-4c0f-b7e2-41d0a8c6f301"_guid;
const ServiceEntry<LocaleSettings, ILocaleSettingsService> kLocaleSettingsClass{kLocaleSettingsClsid};

class ResourcesModeTest : public ProcessTest {
 protected:
  ResourcesModeTest() {
    hostLocale = HostLocale{};
    current_service<IProfile>()->setValue(kPropDirConf, kProfileSrcNull,
                                          Value(WString(folder.url().fullPathName()) + u"/"));
  }

  /// A new service, which reads the file and the locale afresh.
  IExternalResourcesMode& fresh() {
    // Revoking comes first so that current_service() can't hand back the earlier instance with its
    // mode already decided. The caller gets a plain reference and owns nothing, so it shouldn't be
    // used after the next fresh().
    process().revokeService(kExternalResourcesModeClsid);
    process().registerService(kExternalResourcesModeClsid, IExternalResourcesMode::kIid);
    return *current_service<IExternalResourcesMode>();
  }

  ScratchFolder folder;
};

TEST_F(ResourcesModeTest, TheConfigurationWinsOverWhatIsSet) {
  // A longer value that begins with A still counts as A, and modeText() gives the short form.
  folder.write("conf.cfg", "ExternalResourcesMode=Abc");
  IExternalResourcesMode& service = fresh();
  service.setMode(u"D");
  EXPECT_EQ(service.mode(), ExternalResourcesMode::A);
  EXPECT_EQ(utf8(service.modeText()), "A");
}

TEST_F(ResourcesModeTest, WhatIsSetWinsOverTheLocale) {
  hostLocale.locale = u"uk_UA";
  IExternalResourcesMode& service = fresh();
  service.setMode(u"D");
  EXPECT_EQ(service.mode(), ExternalResourcesMode::D);
  EXPECT_EQ(utf8(service.modeText()), "D");
  service.setMode(u"a");
  EXPECT_EQ(service.mode(), ExternalResourcesMode::A);
}

TEST_F(ResourcesModeTest, TheLocaleGivesTheModeOnce) {
  const std::pair<HostLocale, ExternalResourcesMode> cases[] = {
      {{u"uk_UA", u""}, ExternalResourcesMode::A}, {{u"ru_UA", u""}, ExternalResourcesMode::A},
      {{u"uk", u""}, ExternalResourcesMode::A},    {{u"ru_UAX", u""}, ExternalResourcesMode::D},
      {{u"en_US", u""}, ExternalResourcesMode::D}, {{u"en_US", u"UA"}, ExternalResourcesMode::A},
  };
  for (const auto& [locale, expected] : cases) {
    hostLocale = locale;
    IExternalResourcesMode& service = fresh();
    EXPECT_EQ(service.mode(), expected) << utf8(locale.locale);
    // The locale now points to A, yet the cases that began with D must stay at D.
    hostLocale = HostLocale{u"uk_UA"};
    EXPECT_EQ(service.mode(), expected);
  }
  // The system's locale counts, not the one the process was given later.
  if (!std::u16string_view(Locale::moduleDefault().name()).starts_with(u"uk")) {
    // On a machine whose own locale is Ukrainian the expected D couldn't tell the two locales
    // apart, hence the condition.
    hostLocale = HostLocale{};
    process().setLocale(Locale(u"uk_UA"));
    EXPECT_EQ(fresh().mode(), ExternalResourcesMode::D);
  }
  process().revokeService(kLocaleSettingsClsid);
  // With the locale service revoked, uk_UA in hostLocale reaches nobody, and the mode falls back
  // to D.
  hostLocale = HostLocale{u"uk_UA"};
  EXPECT_EQ(fresh().mode(), ExternalResourcesMode::D);
}

}  // namespace
}  // namespace vorn::test
