#include <gtest/gtest.h>

#include <vorn/host/settings/directory_settings.h>
#include <vorn/host/settings/profile.h>
#include <vorn/locale/locale.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "support/environment.h"
#include "support/printers.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

namespace vorn::test {
namespace {

/// A home and XDG folders of the test's own, for the processes that it makes.
class SettingsFoldersTest : public testing::Test {
 protected:
  std::string setting(const char16_t* key) {
    WString value(u"<none>");
    current_service<IProfile>()->readValue(key, value);
    return utf8(value);
  }

  std::string path(std::string_view name) const { return home.path(name).string(); }

  ScratchFolder home;
  EnvironmentOverride homeVariable{"HOME", home.path().c_str()};
  EnvironmentOverride config{"XDG_CONFIG_HOME", path(".config").c_str()};
  EnvironmentOverride data{"XDG_DATA_HOME", path("data").c_str()};
  EnvironmentOverride common{"XDG_CONFIG_DIRS", (path("etc") + ":/elsewhere").c_str()};
};

TEST_F(SettingsFoldersTest, ANewProcessPutsItsFoldersIntoTheSettings) {
  const TestProcess process;
  EXPECT_EQ(setting(u"Dir/AppData"), path(".config/Mirq/mirqox") + "/");
  EXPECT_EQ(setting(u"Dir/LocalAppData"), path("data/Mirq/mirqox") + "/");
  EXPECT_EQ(setting(u"Dir/CommonAppData"), path("etc/Mirq/mirqox") + "/");
  EXPECT_TRUE(home.has(".config/Mirq/mirqox"));
  EXPECT_EQ(setting(u"Dir/ConfAdditonal"), path("data/Mirq/mirqox/conf") + "/");
  EXPECT_EQ(setting(u"Dir/ConfCommon"), path("etc/Mirq/mirqox/conf") + "/");
  EXPECT_EQ(setting(u"Dir/Conf"), setting(u"Dir/Bin") + "conf/");
  EXPECT_EQ(setting(u"Dir/Documents"), path("") + "/");
  EXPECT_EQ(setting(u"Dir/Branding"), "");
  EXPECT_EQ(setting(u"CurrentDesignAlias"), "0");
  EXPECT_EQ(setting(u"IsHiddenMode"), "No");
  EXPECT_EQ(utf8(get_homedir_path()), path(""));
}

TEST_F(SettingsFoldersTest, DataMovesOnWhenTheCurrentFolderHoldsADatabaseList) {
  home.write(".config/Mirq/mirqox/oxib.lst", "");
  for (int start = 0; start < 2; ++start) {
    const TestProcess process;
    EXPECT_EQ(setting(u"Dir/AppData"), path(".config/Mirq/mirqox3") + "/");
  }
  EXPECT_EQ(home.read(".config/Mirq/mirqox/location.cfg"), "\xEF\xBB\xBFlocation=" + path(".config/Mirq/mirqox3"));

  // Where only an older folder is there, it is taken over.
  std::filesystem::remove_all(home.path("data/Mirq/mirqox"));
  home.write("data/Mirq/Mirqox2/x", "");
  home.write("etc/Mirq/mirqox/location.cfg", "location=");
  const TestProcess process;
  EXPECT_EQ(setting(u"Dir/LocalAppData"), path("data/Mirq/Mirqox2") + "/");
  EXPECT_EQ(home.read("data/Mirq/mirqox/location.cfg"), "\xEF\xBB\xBFlocation=" + path("data/Mirq/Mirqox2"));
  EXPECT_EQ(setting(u"Dir/CommonAppData"), path("etc/Mirq/mirqox") + "/");
}

TEST_F(SettingsFoldersTest, TheConfigurationNamesTheBrandingAndTheLanguage) {
  const TestProcess process;
  const std::string conf = "data/Mirq/mirqox/conf/conf.cfg";
  const std::pair<const char*, const char*> locations[] = {
      {"/etc/cfg/", "/etc/cfg/common/"}, {"/etc/cfg", "/etc/common/"}, {"cfg", "cfg/common/"}};
  for (const auto& [location, branding] : locations) {
    home.write(conf, std::string("ConfLocation=") + location);
    init_directory_settings(&process.process());
    EXPECT_EQ(setting(u"Dir/Branding"), branding);
  }

  const auto language = [&](const std::string& text) {
    process.process().setResourceLocale(Locale(u"en_US"));
    home.write(conf, text);
    init_resource_language(&process.process());
    return utf8(WString(process.process().getResourceLocale().name()));
  };
  EXPECT_EQ(language("SystemLanguage=ru"), "ru");
  EXPECT_EQ(language("SystemLanguage=System"), "en_US");
  EXPECT_EQ(language("SystemLanguage=no such"), "en_US");
  home.write("data/Mirq/mirqox/conf/ru.res", "");
  EXPECT_EQ(language(""), "ru");
}

}  // namespace
}  // namespace vorn::test
