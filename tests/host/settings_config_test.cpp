#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "support/process_test.h"
#include "support/scratch_folder.h"

namespace vorn::test {
namespace {

class SettingsConfigTest : public ProcessTest {
 protected:
  SettingsConfigTest() {
    for (const char16_t* setting : {kPropDirConf, kPropDirConfAdditional, kPropDirConfCommon}) {
      settings().deleteValue(setting);
    }
  }

  /// Sets a folder setting to a folder of the scratch folder, ending in '/'.
  void point(const char16_t* setting, const char* name) {
    std::filesystem::create_directories(folder.path(name));
    settings().setValue(setting, kProfileSrcNull, Value(WString(folder.url(name).fullPathName()) + u"/"));
  }

  IProfile& settings() { return *current_service<IProfile>(); }

  std::string data(const char16_t* key) { return utf8(get_config_file_data(kPropConfFileName, key, &process())); }

  ScratchFolder folder;
};

TEST_F(SettingsConfigTest, AKeyIsTrimmedAndItsValueIsNot) {
  folder.write("c.cfg",
               "[section]\r\n"
               " Key =v=1\r\n"
               "  SystemLanguage = RU\n"
               "=empty key\r\n"
               "#x=1\r\n"
               "key=second\r\n"
               "last=no line end");
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"KEY", "v=1"}, {u"systemlanguage", " RU"}, {u"", "empty key"}, {u"#x", "1"}, {u"last", "no line end"}};
  for (const auto& [key, expected] : cases) {
    WString value;
    EXPECT_TRUE(read_setting_from_file(folder.url("c.cfg"), key, value)) << utf8(key);
    EXPECT_EQ(utf8(value), expected);
  }
  WString untouched(u"kept");
  EXPECT_FALSE(read_setting_from_file(folder.url("c.cfg"), u"[section]", untouched));
  EXPECT_FALSE(read_setting_from_file(folder.url("missing.cfg"), u"key", untouched));
  EXPECT_EQ(utf8(untouched), "kept");
}

TEST_F(SettingsConfigTest, TheMainFolderComesFirstAndTheAdditionalOneNamesTheLocation) {
  folder.write("main/conf.cfg", "both=main\r\nConfLocation=ignored");
  folder.write("extra/conf.cfg", "both=extra\r\nonlyExtra=1\r\nConfLocation=" + folder.path("far").string());
  folder.write("far/conf.cfg", "far=yes");
  point(kPropDirConfAdditional, "extra");
  // Without the main folder the location is not followed.
  EXPECT_EQ(data(u"both"), "extra");
  EXPECT_EQ(data(u"far"), "");

  point(kPropDirConf, "main");
  EXPECT_EQ(data(u"both"), "main");
  EXPECT_EQ(data(u"onlyExtra"), "1");
  EXPECT_EQ(data(u"far"), "yes");
  EXPECT_EQ(data(u"nowhere"), "");
}

TEST_F(SettingsConfigTest, EachFolderIsSearchedOnce) {
  folder.write("main/a.res", "");
  folder.write("main/conf.cfg", "ConfLocation=" + folder.path("far").string());
  folder.write("far/b.res", "");
  folder.write("Main/c.res", "");
  point(kPropDirConf, "main");
  point(kPropDirConfAdditional, "main");
  point(kPropDirConfCommon, "Main");

  halvo::Vector<URL> found(1);
  get_config_file_URL(u"*.res", &process(), false, found);
  std::vector<std::string> names;
  for (const URL& url : found) names.push_back(utf8(url.fileName()));
  EXPECT_EQ(names, (std::vector<std::string>{"", "a.res", "b.res", "c.res"}));

  found.clear();
  get_config_file_URL(u"*.res", &process(), true, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(utf8(found[0].fileName()), "a.res");
}

}  // namespace
}  // namespace vorn::test
