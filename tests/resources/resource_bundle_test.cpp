#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <unicode/uloc.h>

#include <vorn/locale/locale.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/resources/texts.h>
#include <vorn/threads/current.h>

#include "support/process_test.h"

namespace vorn {
namespace {

class ResourceTest : public test::ProcessTest {
 protected:
  ResourceTest() { process().addResourceBundle(&bundle_); }
  ~ResourceTest() override { process().removeResourceBundle(&bundle_); }

  WString text(const char* key, const char16_t* locale) {
    size_t length = 99;
    const char16_t* units = bundle_.getString(key, Locale(locale), length);
    EXPECT_EQ(units == nullptr, length == 0);
    return units ? WString(units, length) : WString(u"none");
  }

  SCOM_ResourceBundle bundle_{"sample"};
};

TEST_F(ResourceTest, FallsBackToTheLanguageAndThenToTheBase) {
  EXPECT_EQ(text("BOTH", u"ru_RU"), u"оба");
  EXPECT_EQ(text("BASE_ONLY", u"ru_RU"), u"base");
  EXPECT_EQ(text("MISSING", u"ru_RU"), u"none");
  EXPECT_EQ(text("form.f", u"ru_RU"), u"none");
  bundle_.cleanup();
  EXPECT_EQ(text("BOTH", u"ru"), u"оба");
}

TEST_F(ResourceTest, NeverFallsBackToTheSystemsLanguage) {
  const std::string system = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("ru_RU", &status);
  EXPECT_EQ(text("BOTH", u"de_DE"), u"both");
  uloc_setDefault(system.c_str(), &status);
}

TEST_F(ResourceTest, GivesBinaryResources) {
  size_t length = 0;
  const void* bytes = bundle_.getBinary("form.f", Locale(u"ru"), length);
  EXPECT_EQ(std::string_view(static_cast<const char*>(bytes), length), std::string_view("\x00\xFF\x10", 3));
  EXPECT_EQ(bundle_.getBinary("BOTH", Locale(u"ru"), length), nullptr);
  EXPECT_EQ(length, 0U);
}

TEST_F(ResourceTest, GivesEmptyTextsForWhateverIsMissing) {
  SCOM_ResourceBundle absent("absent");
  EXPECT_EQ(load_wstring(&absent, "BOTH"), u"");
  EXPECT_EQ(load_wstring(&bundle_, nullptr), u"");
  EXPECT_EQ(load_module_wstring("absent", "BOTH"), u"");
  EXPECT_EQ(load_module_wstring(nullptr, "BOTH"), u"");
}

TEST_F(ResourceTest, PrefersTheThreadsLocaleToTheProcesss) {
  process().setResourceLocale(Locale(u"ru_RU"));
  EXPECT_EQ(load_module_wstring("sample", "BOTH"), u"оба");
  EXPECT_EQ(load_module_wstring("vorn", "IDS_ERR_ILLEGAL_ARGUMENT"), u"Недопустимый аргумент");
  {
    const ThreadAttach noThread(nullptr, &process());
    EXPECT_EQ(current_resource_locale(), Locale::moduleDefault());
  }
  current_thread()->setResourceLocale(Locale(u"en"));
  EXPECT_EQ(load_module_wstring("sample", "BOTH"), u"both");
}

TEST_F(ResourceTest, HasOnlyThisModulesTextsWithoutAProcess) {
  const ThreadAttach noProcess(current_thread(), nullptr);
  EXPECT_EQ(current_resource_locale(), Locale::moduleDefault());
  current_thread()->setResourceLocale(Locale(u"ru"));
  EXPECT_EQ(load_vorn_wstring("IDS_ERR_ILLEGAL_ARGUMENT"), u"Недопустимый аргумент");
  EXPECT_EQ(load_module_wstring("vornmod", "IDS_ERR_ILLEGAL_ARGUMENT"), u"Недопустимый аргумент");
  EXPECT_EQ(load_module_wstring("sample", "BOTH"), u"");
}

TEST_F(ResourceTest, ExpandsKeyNamesAndPicksLines) {
  EXPECT_EQ(resolve_resource_text({.module = "sample", .key = "KEYS", .expand = true}), u"Ctrl+Shift+Alt %ctrl% Ctrl");
  EXPECT_EQ(resolve_resource_text({.literal = true, .module = "sample", .key = "KEYS", .text = u"own"}), u"own");
  EXPECT_EQ(load_wstring(&bundle_, "KEYS"), u"%CTRL%+%SHIFT%+%ALT% %ctrl% %CTRL%");
  EXPECT_EQ(load_module_part_wstring("sample", "LINES", 1), u"B");
  EXPECT_EQ(load_module_part_wstring("sample", "LINES", 3), u"");
  EXPECT_EQ(load_module_part_wstring("sample", "LINES", -1), u"");
}

TEST_F(ResourceTest, ReportsWhatTheBaseLanguageHadToAnswer) {
  struct Listener final : ResourceFallbackListener {
    void onStringFallback(const char* bundle, const char* key) override {
      heard += std::string(bundle) + ":" + key + " ";
    }
    void onBinaryFallback(const char* /*bundle*/, const char* key) override { heard += key; }
    std::string heard;
  } listener;

  set_resource_fallback_listener(&listener);
  text("BOTH", u"ru_RU");
  text("BASE_ONLY", u"ru_RU");
  text("BOTH", u"de");
  size_t length = 0;
  bundle_.getBinary("form.f", Locale(u"ru"), length);
  set_resource_fallback_listener(nullptr);
  EXPECT_EQ(listener.heard, "sample:BASE_ONLY sample:BOTH form.f");
}

TEST_F(ResourceTest, OpensLanguagesWhileOtherThreadsRead) {
  std::vector<std::jthread> readers(4);
  for (std::jthread& reader : readers) {
    reader = std::jthread([this] {
      for (const char16_t* locale : {u"ru", u"de", u"ru_RU", u"fr", u"en"}) {
        EXPECT_EQ(text("BASE_ONLY", locale), u"base");
      }
    });
  }
}

}  // namespace
}  // namespace vorn
