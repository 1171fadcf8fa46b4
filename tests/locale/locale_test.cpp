/*
 * Checks how locale names are looked up, how the default locale is derived from ICU's, and how
 * collators built from a locale compare texts. Names are matched against a fixed list, so the
 * tests cover both the listed spellings and the older aliases that lead to them. Some tests change
 * process-wide state, namely ICU's default locale and the locale cache, and the one that changes
 * the default has to put it back before it ends.
 */
#include <string>

#include <gmock/gmock.h>
#include <unicode/uloc.h>

#include <vorn/locale/collator.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/locale_exception.h>
#include <vorn/text/letter_case.h>
#include <vorn/text/widen.h>

#include "support/default_locale.h"
#include "support/printers.h"

namespace vorn {
namespace {

using namespace std::string_view_literals;

TEST(Locale, EveryListedNameIsFoundInAnyCase) {
  const std::vector<WString> names = Locale::availableLocales();
  ASSERT_EQ(names.size(), 273u);
  EXPECT_EQ(names.front(), u"af");
  EXPECT_EQ(names.back(), u"zh_TW");
  for (const WString& name : names) {
    // The lookup gets the name in capitals, yet the locale must report the spelling of the list,
    // both as a wide name and as a key.
    const Locale locale(to_upper(name));
    EXPECT_EQ(name, locale.name());
    EXPECT_EQ(name, widen(locale.key()));
  }
}

TEST(Locale, FormerNamesLeadToTheCurrentOnes) {
  const std::pair<const char16_t*, const char16_t*> kCases[] = {
      {u"es_ES_Tr", u"es_ES"},      {u"sr_Cyrl_YU", u"sr_Cyrl_RS"}, {u"sr_Latn_YU", u"sr_Latn_RS"},
      {u"sr_SP_Cy", u"sr_Cyrl_RS"}, {u"SR_sp_lt", u"sr_Latn_RS"},   {u"sr_YU", u"sr_RS"},
      {u"sr_YU_cy", u"sr_Cyrl_RS"}, {u"sr_YU_lt", u"sr_Latn_RS"},
  };
  for (const auto& [former, current] : kCases) EXPECT_EQ(WString(Locale(former).name()), current);
}

TEST(Locale, UnknownNamesAreRefusedAndQuoted) {
  // The descriptions checked below are in English, so the default locale is pinned for the whole
  // test.
  const test::DefaultLocaleOverride english("en_US");
  for (const char16_t* name : {u"xx", u"", u"ru_", u"ru-RU", u"zz", static_cast<const char16_t*>(nullptr)}) {
    EXPECT_FALSE(find_locale_entry(name));
    EXPECT_THROW(Locale{name}, LocaleException);
  }
  EXPECT_EQ(LocaleException().descr(), u"Unknown locale name");
  EXPECT_EQ(LocaleException(u"xx").descr(), u"Unknown locale name 'xx'");
}

TEST(Locale, KnowsItsCodePagesAndNames) {
  // A locale without an ANSI code page returns a null pointer, not an empty string. The other
  // checks use sv literals, which compare the characters instead of the addresses.
  EXPECT_EQ(Locale(u"am").winANSIEncoding(), nullptr);
  EXPECT_EQ(Locale(u"ru").winANSIEncoding(), u"cp-1251"sv);
  EXPECT_EQ(Locale(u"sr").winOEMEncoding(), u"cp-855"sv);
  EXPECT_EQ(Locale(u"sr_Latn").winOEMEncoding(), u"cp-852"sv);
  EXPECT_EQ(Locale(u"de_AT").displayName(Locale(u"ru")), u"немецкий (Австрия)");
}

TEST(Locale, TheDefaultIsTheClosestMatchForThatOfIcu) {
  // The name is copied because the calls below replace ICU's default. The last call of the lambda
  // restores it and initialises the library's default again from it.
  const std::string original = uloc_getDefault();
  const auto defaultFor = [](const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(id, &status);
    init_default_locale();
    return std::string(Locale().key());
  };
  // Parts are dropped until a listed name remains: the PREEURO variant goes, sr_YU shrinks to sr,
  // and yo_NG, with no match at all, ends at en. A variant that is itself listed, such as
  // en_US_POSIX, is kept.
  EXPECT_EQ(defaultFor("de_DE_PREEURO"), "de_DE");
  EXPECT_EQ(defaultFor("sr_YU"), "sr");
  EXPECT_EQ(defaultFor("en_US_POSIX"), "en_US_POSIX");
  EXPECT_EQ(defaultFor("yo_NG"), "en");
  defaultFor(original.c_str());
}

// The results are exactly -1, 0 or 1. Ignoring case removes the difference between а and А but not
// that between ё and е. Collators of ru_RU and ru count as equal, although their locale names
// differ.
TEST(Collator, CaseCountsOnlyWhereAskedAndAccentsAlways) {
  const Collator russian{Locale(u"ru_RU")};
  EXPECT_EQ(russian.compare(u"ёж", u"жук"), -1);
  EXPECT_EQ(russian.compare(u"Я", u"а"), 1);
  EXPECT_EQ(russian.compare(u"а", u"А"), -1);
  EXPECT_EQ(russian.compareNocase(u"а", u"А"), 0);
  EXPECT_EQ(russian.compareNocase(u"ё", u"е"), 1);
  EXPECT_EQ(russian.compare({}, u""), 0);
  EXPECT_EQ(russian, Collator(Locale(u"ru")));
  EXPECT_NE(russian, Collator(Locale(u"en")));
}

TEST(Collator, SortKeysOrderAsTheirTextsAtAnyLength) {
  const Collator swedish{Locale(u"sv")};
  // The two long texts differ in their last character alone, so a key cut short at some buffer
  // size would make them equal and fail the strict comparison. In Swedish ä follows z.
  const std::u16string longText(20000, u'q');
  const std::u16string sorted[] = {u"", u"a", u"A", longText + u'a', longText + u'b', u"z", u"ä"};
  for (size_t i = 1; i < std::size(sorted); ++i) {
    EXPECT_LT(swedish.transform(sorted[i - 1]).view(), swedish.transform(sorted[i]).view()) << i;
  }
  EXPECT_EQ(swedish.transformNocase(u"Åsa"), swedish.transformNocase(u"åSA"));
  EXPECT_TRUE(swedish.transform({}).view().ends_with('\0'));
}

TEST(Collator, OutlivesTheLocaleCache) {
  const Collator collator{Locale(u"de")};
  // The cache is emptied after the collator exists, so the comparison works only if the collator
  // keeps what it needs alive.
  clear_locale_cache();
  EXPECT_EQ(collator.compare(u"ä", u"b"), -1);
}

}  // namespace
}  // namespace vorn
