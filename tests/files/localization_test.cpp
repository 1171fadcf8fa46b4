/*
 * Follows localization mode from its start, through resource lookups that lack a translation, to
 * the dump that writes them out for a translator. The mode is state shared by the whole process:
 * init_localization_mode starts it, lookups add to it, and dump_resources writes and ends it. A
 * test that starts the mode must therefore end with a successful dump, or later tests would
 * inherit it.
 */
#include <vorn/errors/io_exception.h>
#include <vorn/files/localization.h>
#include <vorn/locale/locale.h>
#include <vorn/resources/resource_bundle.h>

#include "support/disk_test.h"

namespace vorn {
namespace {

class Localization : public test::DiskTest {
 protected:
  // The values are thrown away; the lookup itself is what counts, as it records a missing
  // translation while the mode is on.
  void lookUp(std::initializer_list<const char*> texts, std::initializer_list<const char*> binaries = {}) {
    size_t length = 0;
    for (const char* key : texts) bundle_.getString(key, Locale(u"ru_RU"), length);
    for (const char* key : binaries) bundle_.getBinary(key, Locale(u"ru_RU"), length);
  }

  SCOM_ResourceBundle bundle_{"partial"};
};

TEST_F(Localization, DumpsWhatWasNotTranslated) {
  scratch.write("out/stale", "");
  init_localization_mode(scratch.url("out"), u"ru");
  // The repeated "a" and the two spellings of form.f must each give one line, and DONE must give
  // none.
  lookUp({"a", "B", "a", "DONE"}, {"form.f", "form.F"});
  dump_resources();

  const std::string rule = "    " + std::string(76, '/') + "\r\n";
  EXPECT_EQ(scratch.read("out/partial_ru.rcb"), "\xEF\xBB\xBFru\r\n{\r\n" + rule +
                                                    "    // Strings\r\n"
                                                    "    B:string{\"second\"}\r\n"
                                                    "    a:string{\"line\\u000A\\u0022quoted\\u0022 \\ Ж\"}\r\n" +
                                                    rule +
                                                    "    // Forms\r\n"
                                                    "    form.f:import{\"partial/form.f\"}\r\n"
                                                    "\r\n}");
  EXPECT_EQ(scratch.read("out/partial/form.f"), std::string_view("\x00\xFF\x10", 3));
  EXPECT_FALSE(scratch.has("out/stale"));
  EXPECT_FALSE(localization_mode());
}

TEST_F(Localization, ForgetsWhatCameBeforeTheLatestStart) {
  lookUp({"a"});
  dump_resources();
  init_localization_mode(scratch.url("first"), u"ru");
  lookUp({"B"});
  // Starting again discards the recorded "B", so the dump below makes the second folder but puts
  // nothing in it.
  init_localization_mode(scratch.url("second"), u"ru");
  dump_resources();
  EXPECT_FALSE(scratch.has("first"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path("second")));
}

TEST_F(Localization, StaysOnAfterAFailureWhoseTextIsItselfUntranslated) {
  useLocale(u"de_DE");
  // The language becomes part of the file name, so the slash points into a folder that does not
  // exist and the dump fails.
  init_localization_mode(scratch.url(), u"sub/de");
  lookUp({"a"});
  EXPECT_THROW(dump_resources(), IOException);
  EXPECT_TRUE(localization_mode());
  // The failed dump left the mode on; this good one switches it off.
  init_localization_mode(scratch.url(), u"de");
  dump_resources();
}

}  // namespace
}  // namespace vorn
