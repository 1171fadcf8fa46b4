/*
 * Checks a string that keeps one text per language: choosing a text, editing, copying, comparing,
 * merging, hashing, and its stored list form. Tests build values with local() from a braced list
 * and compare texts or content(), so entry order and the spelling of language codes count as well.
 * Selection also draws on Settings and the process locale, which is why that test runs on the
 * process fixture.
 */
#include <vorn/base/com/implements.h>
#include <vorn/buffers/local_wstring.h>

#include "support/allocation_watch.h"
#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using Items = halvo::Vector<LocalWStringItem>;
using LocalWStringTest = test::ProcessTest;

LocalWString local(const Items& items) { return LocalWString(items); }

class Settings final : public Implements<Settings, ILangSettings> {
 public:
  Settings(WString main, WString second) : main_(std::move(main)), second_(std::move(second)) {}

  WString mainLanguage() override { return main_; }
  WString secondLanguage() override { return second_; }
  uint32_t scriptVariant() override { return 0; }
  void languages(halvo::Vector<LangDescription>&) override {}

 private:
  WString main_;
  WString second_;
};

TEST_F(LocalWStringTest, SelectsByLanguageThenSettingsThenLocale) {
  const LocalWString text = local({{u"ru", u"Привет"}, {u"en", u"Hello"}, {u"#", u"Default"}});
  useLocale(u"ru_RU");
  EXPECT_EQ(text.selectString(u"EN_GB", make<Settings>(u"#", u"").get()), u"Hello");
  // Nothing matches u"de", so the main language u"#" decides, and the second language is not
  // reached although it has a text.
  EXPECT_EQ(text.selectString(u"de", make<Settings>(u"#", u"en").get()), u"Default");
  EXPECT_EQ(text.selectString(u"de", make<Settings>(u"fr", u"en_US").get()), u"Hello");
  // u"fr" and the empty second language match nothing, so the locale ru_RU decides, cut back to
  // u"ru".
  EXPECT_EQ(text.selectString(u"de", make<Settings>(u"fr", u"").get()), u"Привет");
  useLocale(u"fr_FR");
  EXPECT_EQ(text.selectString(u"de"), u"");
  // A lone entry is returned even though neither the language nor the locale matches it; with
  // three entries the same request gave an empty text.
  EXPECT_EQ(local({{u"en", u"Hello"}}).selectString(u"de"), u"Hello");
  EXPECT_EQ(text.getString(u"en_GB"), u"");
}

TEST(LocalWString, FallsBackAtEachUnderscore) {
  const Items items = {{u"en", u"0"}, {u"en_US", u""}, {u"a_", u"2"}, {u"", u"3"}};
  // Codes lose their tail at the last underscore until one matches: u"a__b" becomes u"a_" (index
  // 2), u"_x" becomes empty (index 3). Without an underscore nothing is cut, so u"eng" and u"a"
  // give the end, 4.
  const std::pair<const char16_t*, ptrdiff_t> cases[] = {{u"EN_us_POSIX", 1}, {u"en_GB", 0}, {u"a__b", 2},
                                                         {u"_x", 3},          {u"eng", 4},   {u"a", 4}};
  for (const auto& [language, index] : cases) EXPECT_EQ(fuzzy_lang_search(items, language) - items.begin(), index);
}

TEST(LocalWString, EditsKeepOrderAndSpellingAndSpareCopies) {
  const Items items = {{u"ru", u"a"}, {u"en", u"b"}, {u"de", u"c"}};
  const LocalWString original = local(items);
  LocalWString text = original;
  // The entry keeps its own spelling u"de"; only the text changes.
  text.setString(u"DE", u"d");
  text.setString(u"fr", u"");
  EXPECT_EQ(text.content(), (Items{{u"ru", u"a"}, {u"en", u"b"}, {u"de", u"d"}}));
  text = original;
  text.setString(u"ru", u"");
  text.setString(u"fr", u"e");
  // An empty text removes the entry, while a new language goes to the end.
  text.setString(u"de", u"");
  EXPECT_EQ(text.content(), (Items{{u"en", u"b"}, {u"fr", u"e"}}));
  text.setString(u"fr", u"");
  text.setString(u"en", u"");
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.memorySize(), 44u);
  EXPECT_EQ(original.content(), items);
  EXPECT_EQ(local({{u"ru", u"a"}, {u"en", u"twelve units"}}).memorySize(), 90u);
}

TEST(LocalWString, MovingBetweenCopiesLeaksNothing) {
  const test::AllocationWatch watch;
  {
    // The inner block destroys both strings before the balance is read.
    LocalWString source = local({{u"ru", u"a"}, {u"en", u"b"}});
    LocalWString target = source;
    target = std::move(source);
    EXPECT_EQ(target.getString(u"en"), u"b");
    EXPECT_TRUE(source.empty());
  }
  EXPECT_EQ(watch.balance(), 0);
}

TEST(LocalWString, ComparesInAnyOrderOrByKeys) {
  const LocalWString text = local({{u"ru", u"a"}, {u"en", u"b"}});
  // An entry with an empty text counts as absent, so the extra u"de" makes no difference.
  EXPECT_TRUE(text.compareExt(local({{u"EN", u"b"}, {u"de", u""}, {u"ru", u"a"}})));
  EXPECT_FALSE(text.compareExt(local({{u"ru", u"A"}, {u"en", u"b"}})));
  EXPECT_FALSE(local({{u"ru", u"a"}}).compareExt(text, {{u"RU"}, false}));
  // u"ru" agrees and u"de" is absent on both sides; the differing u"en" is not among the keys.
  EXPECT_TRUE(text.compareExt(local({{u"ru", u"a"}}), {{u"RU", u"DE"}, true}));
  EXPECT_FALSE(text.compareExt(local({{u"ru", u"a"}}), {{u"EN"}, true}));
  EXPECT_TRUE(text.compareExt({}, {{}, true}));
}

TEST(LocalWString, MergeOverwritesOnlyUpperCaseKeysInForce) {
  // The keys decide only whether u"old" gives way; the absent u"de" is added in all three cases.
  const std::pair<LocaleKeySet, const char16_t*> cases[] = {
      {{{u"EN"}, false}, u"old"}, {{{u"en"}, true}, u"old"}, {{{u"EN"}, true}, u"new"}};
  for (const auto& [keys, english] : cases) {
    LocalWString text = local({{u"En", u"old"}});
    text.merge(local({{u"en", u"new"}, {u"de", u"neu"}}), keys);
    EXPECT_EQ(text.content(), (Items{{u"En", english}, {u"de", u"neu"}}));
  }
}

TEST(LocalWString, HashesFoldCodesAndOnRequestTexts) {
  const LocalWString text = local({{u"A", u"Я"}, {u"b", u"Ё"}});
  // Starting from zero, each unit is added to five times the hash so far, code before text.
  EXPECT_EQ(text.hash(), ((u'a' * 5 + u'Я') * 5 + u'b') * 5 + u'Ё');
  EXPECT_EQ(text.hash_nocase(), ((u'a' * 5 + u'я') * 5 + u'b') * 5 + u'ё');
}

TEST_F(LocalWStringTest, ReadsAnyVersionOfItsListAndWritesTheFirst) {
  LocalWString text = local({{u"fr", u"gone"}});
  // The fourth entry repeats u"ru" and stays, the one with an empty text is dropped, and the
  // surplus {0} and 5 are ignored.
  test::deserialize_from(uR"({7,4,{"ru","a",{0}},{"en",""},{"de","b"},{"ru","c"},5})", text);
  EXPECT_EQ(test::on_one_line(test::serialized(text)), uR"({1,3,{"ru","a"},{"de","b"},{"ru","c"}})");
}

}  // namespace
}  // namespace vorn
