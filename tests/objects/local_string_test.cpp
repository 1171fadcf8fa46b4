/*
 * Tests texts kept for several languages, a pair of strings, and the default language settings.
 * The first two are values that are read from stored lists, compared and written back, so much of
 * the checking goes through the stored text. Their content is reached through their own
 * interfaces, and a read that fails must leave the old content in place. The settings mix a text
 * fixed at creation with a script variant that follows the process.
 */
#include <vorn/errors/exceptions.h>
#include <vorn/objects/local_string.h>
#include <vorn/objects/string_pair.h>
#include <vorn/scom/instances.h>

#include "support/value_checks.h"

namespace vorn::test {
namespace {

using LocalStringTest = ProcessTest;

Value local_string(const halvo::Vector<LocalWStringItem>& items) { return create_local_str_val(LocalWString(items)); }

TEST_F(LocalStringTest, OffersItsTextsOnlyThroughItsOwnInterface) {
  const Value value = local_string({{u"ru", u"a"}, {u"en", u"b"}});
  const auto texts = query<ILocalString>(value.getIValue());
  EXPECT_EQ(texts->getString(u"EN"), u"b");
  // getString wants the language code itself, ignoring case, and gives an empty text on a miss.
  // selectString goes on from ru_RU to ru.
  EXPECT_EQ(texts->getString(u"ru_RU"), u"");
  EXPECT_EQ(texts->selectString(u"ru_RU", nullptr), u"a");
  EXPECT_EQ(to_string(value), u"UnknownObject");
  EXPECT_EQ(presentation_of(value.type()), u"Multilingual string");
  EXPECT_FALSE(value.type().hasCtor(0));

  // Neither the order of the languages nor the case of their codes counts, but the case of the
  // texts does.
  EXPECT_TRUE(value.equals(local_string({{u"EN", u"b"}, {u"ru", u"a"}})));
  EXPECT_FALSE(value.equals(local_string({{u"ru", u"A"}, {u"en", u"b"}})));
  expect_equal_twins(value, copy_of(value));
  expect_survives_both_encodings(value);
}

// Only the first item of a language is found; a string that repeats one, as a stored one may, is equal to another
// from either side or from neither.
TEST_F(LocalStringTest, StringsThatRepeatALanguageAreEqualFromEitherSideOrNeither) {
  using Items = halvo::Vector<LocalWStringItem>;
  // Besides the first text of each language, the number of items counts: the last row fails with
  // two items against one. In the fourth row both sides have three items and the same first texts,
  // x for en and q for de, so they are equal although they repeat different languages.
  const struct {
    Items one;
    Items other;
    bool equal;
  } cases[] = {
      {{{u"en", u"x"}, {u"en", u"x"}}, {{u"en", u"x"}, {u"de", u"y"}}, false},
      {{{u"en", u"x"}, {u"en", u"y"}}, {{u"en", u"x"}, {u"en", u"y"}}, true},
      {{{u"en", u"x"}, {u"en", u"y"}}, {{u"EN", u"x"}, {u"en", u"z"}}, true},
      {{{u"en", u"x"}, {u"EN", u"x"}, {u"de", u"q"}}, {{u"en", u"x"}, {u"de", u"q"}, {u"De", u"q"}}, true},
      {{{u"en", u"x"}, {u"en", u"y"}}, {{u"en", u"y"}, {u"en", u"x"}}, false},
      {{{u"en", u"x"}, {u"en", u"x"}}, {{u"en", u"x"}}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& [one, other, equal] = cases[i];
    // Both directions are checked, because a comparison that walks only one side's items would
    // miss a language found only on the other.
    EXPECT_EQ(local_string(one).equals(local_string(other)), equal);
    EXPECT_EQ(local_string(other).equals(local_string(one)), equal);
  }
}

TEST_F(LocalStringTest, ReadingDropsEmptyTextsAndKeepsRepeatedCodes) {
  // The leading number counts the pairs to read, so "later" in the second row is left out. Writing
  // counts anew: of three pairs the one with an empty text is dropped and 2 is written.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {uR"({1,"en",""})", u"{0}"},
      {uR"({1,"en","x","later"})", uR"({1,"en","x"})"},
      {uR"({3,"en","x","EN","y","de",""})", uR"({2,"en","x","EN","y"})"},
  };
  for (const auto& [read, written] : cases) EXPECT_EQ(stored_text(loaded(kLocalStringValueClsid, read)), written);
}

TEST_F(LocalStringTest, AFailedReadLeavesTheValue) {
  const Value value = local_string({{u"ru", u"a"}});
  // The record promises far more pairs than it holds. The read has to fail without losing the text
  // already there.
  EXPECT_THROW(load(value, uR"({4000000000,"en","x"})"), ListStreamException);
  EXPECT_EQ(stored_text(value), uR"({1,"ru","a"})");

  const Value pair = loaded(kStringPairValueClsid, uR"({0,"a","b"})");
  // The first part is readable and the second is missing. Taking over "x" before the failure would
  // leave a half-changed pair.
  EXPECT_THROW(load(pair, uR"({0,"x"})"), ListStreamException);
  EXPECT_EQ(stored_text(pair), uR"({0,"a","b"})");
}

TEST_F(LocalStringTest, APairPassesForAStringWithoutTakingItsName) {
  const Value value = loaded(kStringPairValueClsid, uR"({7,"a","b",1})");
  // The pair shows its second part.
  EXPECT_EQ(to_string(value), u"b");
  // Its type is shown under the same name as the ordinary string type, but looking up that name
  // must still give the ordinary one.
  EXPECT_EQ(WString(value.type().getTypeString(kRussian)), u"Строка");
  EXPECT_EQ(Type(u"String").getCLSID(), kStringTypeId);
  EXPECT_FALSE(value.equals(Value(u"b")));
  expect_survives_both_encodings(value);

  const auto joined = query<IStringPair>(value.type().createIValue());
  joined->setPart(0, u"ab");
  // Only the indexes 0 and 1 are parts. Writing to others is ignored, and reading them gives an
  // empty text.
  joined->setPart(-1, u"lost");
  joined->setPart(2, u"lost");
  EXPECT_EQ(joined->getPart(2), u"");
  // "a" with "b" and "ab" with an empty part join to the same text and share a hash, yet they are
  // not equal. Equal hashes do not prove equal pairs.
  EXPECT_EQ(value.hashCode(), Value(joined).hashCode());
  EXPECT_FALSE(value.equals(Value(joined)));
}

TEST_F(LocalStringTest, DefaultSettingsKeepTheirFirstDescriptionButFollowTheScriptLanguage) {
  // The settings have to be created under the Russian locale and before the switch, since the test
  // checks which of the two languages they keep.
  useLocale(u"ru_RU");
  const auto settings = create_instance<ILangSettings>(kDefaultLangSettingsClsid);
  useLocale(u"en_US");
  process().setScriptVariant(kRussian);

  EXPECT_EQ(settings->mainLanguage(), u"#");
  EXPECT_EQ(settings->scriptVariant(), 1u);
  // Starting with three entries shows that the call replaces the list instead of adding to it.
  halvo::Vector<LangDescription> languages(3);
  settings->languages(languages);
  ASSERT_EQ(languages.size(), 1u);
  EXPECT_EQ(languages[0].language, u"#");
  EXPECT_EQ(languages[0].secondDescription, u"Язык по умолчанию");
}

}  // namespace
}  // namespace vorn::test
