/*
 * Checks how members are found by name, and how names and captions are judged and converted. One
 * table of members runs through three kinds of lookup, which must agree on every answer. The cache
 * tests then change a context behind the cache's back to tell stored names from fresh ones. The
 * rest are tables of texts with the expected results, and none of the tests starts a process.
 */
#include <gtest/gtest.h>

#include <vorn/script/hashed_name_lookup.h>
#include <vorn/script/name_lookup.h>
#include <vorn/script/names.h>

#include "fake_context.h"
#include "support/printers.h"

namespace vorn::test {
namespace {

// The typed test never calls an init method, so the cached lookup can take part only if it builds
// its names at the first search. Constructed plainly, it expects its owner to do that beforehand.
struct SortedOnDemand : _ContextDefCached {
  SortedOnDemand() : _ContextDefCached(ContextDefCachedRules::BuiltOnDemand) {}
};

template <class Lookup>
class NameLookupTest : public testing::Test {};
using Lookups = testing::Types<SortedOnDemand, ContextDefHashCached, ContextDefNoncached>;
TYPED_TEST_SUITE(NameLookupTest, Lookups);

TYPED_TEST(NameLookupTest, FindsTheFirstMemberWithAnyAliasInAnyCase) {
  // Members 1 and 3 share a name in different case, and the lower number wins, while "other" still
  // leads to 3. A null ends the aliases of a member, so "Hidden" behind it must not be found. The
  // names are not in alphabetical order, so a lookup that sorts them has to keep each number with
  // its name.
  const FakeContext::Members members{
      {u"Zeta", u"ёж"}, {u"Add", u"Добавить", u"Append"}, {nullptr, u"Hidden"}, {u"ADD", u"Other"}, {u""}};
  const auto withProps = fake_context(members);
  const auto withMethods = fake_context({}, members);
  TypeParam props;
  TypeParam methods;
  // "Ad" and "Added" are shorter and longer than a real name: only a whole name matches.
  const std::pair<std::u16string_view, int32_t> cases[] = {{u"add", 1}, {u"ДОБАВИТЬ", 1}, {u"append", 1},
                                                           {u"ЁЖ", 0},  {u"other", 3},    {u"", 4},
                                                           {u"Ad", -1}, {u"Added", -1},   {u"Hidden", -1}};
  for (const auto& [name, member] : cases) {
    EXPECT_EQ(props.findProp(withProps.get(), name), member);
    EXPECT_EQ(methods.findMethod(withMethods.get(), name), member);
    // This lookup has just served property names, which must not turn up among the methods.
    EXPECT_EQ(props.findMethod(withProps.get(), name), kNoMember);
  }
}

template <class Cache>
void expect_names_kept_until_reset() {
  const auto context = fake_context({{u"Prop"}}, {{u"Old"}});
  Cache cache;
  cache.initPropsCache(context.get());
  cache.initMethodsCache(context.get());
  context->props = {};
  context->methods = {{u"New"}};
  // The names are already stored, so this second call must change nothing. The copy made next
  // proves it by still finding "Old".
  cache.initMethodsCache(context.get());
  Cache copy = cache;

  // Only the methods are dropped. "Prop" is still found afterwards, although the context has no
  // properties any more, and the copy keeps its own names.
  cache.resetMethodsCache();
  cache.initMethodsCache(context.get());
  EXPECT_EQ(cache.findMethod(context.get(), u"New"), 0);
  EXPECT_EQ(cache.findMethod(context.get(), u"Old"), kNoMember);
  EXPECT_EQ(cache.findProp(context.get(), u"Prop"), 0);
  EXPECT_EQ(copy.findMethod(context.get(), u"Old"), 0);
}

TEST(NameCacheTest, KeepsNamesUntilReset) {
  expect_names_kept_until_reset<_ContextDefCached>();
  expect_names_kept_until_reset<ContextDefHashCached>();
}

TEST(NameCacheTest, PrefersTheStringsOfADefinition) {
  // The name is given only through getPropNameString, so finding it shows that the cache asks for
  // the strings.
  struct Definition final : ImplementsOwned<Definition, ContextDefVorn, IContextDefPropNameStrings> {
    int32_t getNProps() override { return 1; }
    int32_t findProp(std::u16string_view name) override { return cache.findProp(this, name); }
    int32_t findMethod(std::u16string_view) override { return kNoMember; }
    const WString* getPropNameString(int32_t, int32_t alias) override { return alias == 0 ? &shared : nullptr; }
    WString shared = u"Shared";
    SortedOnDemand cache;
  } definition;
  EXPECT_EQ(definition.findProp(u"shared"), 0);
}

TEST(NameCacheDeathTest, LookupBeforeTheOwnerHasBuiltItStops) {
  // Nobody called initPropsCache, and this cache is not built on demand, so the search ends the
  // program instead of reporting a missing member.
  EXPECT_DEATH(_ContextDefCached().findProp(fake_context({}).get(), u"Any"), "");
}

TEST(NamesTest, ValidNamesAndPaths) {
  // A path is parts joined by single dots, and a part may begin with a digit, which a name may
  // not: "1.2" is a path only. The last text is one letter in two UTF-16 units, and neither check
  // takes it.
  const struct {
    std::u16string_view text;
    bool name;
    bool path;
  } cases[] = {{u"_a1", true, true},    {u"Имя", true, true},  {u"1a", false, true},         {u"1.2", false, true},
               {u"a.b", false, true},   {u"", false, false},   {u"a b", false, false},       {u".a", false, false},
               {u"a..b", false, false}, {u"a.", false, false}, {u"\U0001D400", false, false}};
  for (const auto& [text, name, path] : cases) {
    SCOPED_TRACE(testing::PrintToString(WString(text)));
    EXPECT_EQ(is_valid_name(text), name);
    EXPECT_EQ(is_valid_path(text), path);
  }
}

using Conversion = std::pair<std::u16string_view, WString>;

TEST(NamesTest, NameBecomesACaption) {
  // A capital after a small letter begins a word and turns small, unless it is the last letter or
  // another capital follows, as in "Get ID". A run of capitals stays joined to what comes after
  // it, except that a single first letter splits off: "ABc" gives "A bc". Underscores at the front
  // vanish, and one at the end leaves a space.
  const Conversion cases[] = {{u"NameToSynonym", u"Name to synonym"},
                              {u"aBC", u"A BC"},
                              {u"GetID", u"Get ID"},
                              {u"XMLServer", u"XMLServer"},
                              {u"getXMLFileName", u"Get XMLFile name"},
                              {u"ABc", u"A bc"},
                              {u"ValueA", u"Value A"},
                              {u"My_Name", u"My name"},
                              {u"__name_", u"Name "},
                              {u"A__B", u"A B"},
                              {u"ИмяПоля", u"Имя поля"},
                              {u"Value2", u"Value2"},
                              {u"_", u""}};
  for (const auto& [name, synonym] : cases) EXPECT_EQ(name_to_synonym(name), synonym);
}

TEST(NamesTest, CaptionBecomesAName) {
  // Spaces go and the next letter is raised; another unfit character becomes an underscore and
  // raises nothing, so "a-b" gives "A_b". A name may not begin with a space or digit, so the first
  // one turns into an underscore: of the two spaces in "  a", one becomes the underscore and the
  // other raises the letter.
  const Conversion cases[] = {{u"hello  world", u"HelloWorld"},
                              {u"a-b", u"A_b"},
                              {u"1abc", u"_abc"},
                              {u" abc", u"_abc"},
                              {u"  a", u"_A"},
                              {u"abc  ", u"Abc"},
                              {u"имя поля 2", u"ИмяПоля2"},
                              {u"   ", u"_"},
                              {u"", u""}};
  for (const auto& [synonym, name] : cases) EXPECT_EQ(synonym_to_name(synonym), name);
}

}  // namespace
}  // namespace vorn::test
