/*
 * Checks LIKE matching with wildcards, sets, escapes, case folding and collation order. Tables
 * list texts that a pattern must and must not match, and run through a plain function pointer, so
 * the exact and the case-insensitive function share them. The last test builds random patterns and
 * compares the precompiled masks with a simple backtracking matcher. Locale and compatibility
 * version change what a set means, so tests that depend on them set them before matching.
 */
#include <random>
#include <span>
#include <vector>

#include <vorn/locale/collator.h>
#include <vorn/patterns/like.h>
#include <vorn/scom/compatibility.h>

#include "support/process_test.h"

namespace vorn {
namespace {

using LikeTest = test::ProcessTest;

struct Case {
  const char16_t* pattern;
  std::vector<WString> matching;
  std::vector<WString> others;
  char16_t escape = u'\\';
};

void expect_cases(bool (*like)(std::u16string_view, std::u16string_view, char16_t), std::initializer_list<Case> cases) {
  for (const auto& [pattern, matching, others, escape] : cases) {
    SCOPED_TRACE(testing::PrintToString(WString(pattern)));
    for (const WString& text : matching) EXPECT_TRUE(like(text, pattern, escape)) << testing::PrintToString(text);
    for (const WString& text : others) EXPECT_FALSE(like(text, pattern, escape)) << testing::PrintToString(text);
  }
}

TEST_F(LikeTest, MatchesWildcardsAndEscapes) {
  // An escape character at the very end stands for itself, and "%" remains a wildcard in "a%b"
  // even when it is also passed as the escape character.
  expect_cases(compare_like, {
                                 {u"", {u""}, {u"a"}},
                                 {u"%%", {u"", u"abc"}, {}},
                                 {u"a%a", {u"aa", u"axxa"}, {u"a", u"Aa", u"aab"}},
                                 {u"a_c", {u"abc"}, {u"ac", u"abbc"}},
                                 {u"%abc%def%", {u"xxabcyydefzz"}, {u"xxdefyyabczz"}},
                                 {u"rep%\\_[0-9]", {u"report_7"}, {u"report-7", u"report_x"}},
                                 {u"100\\%", {u"100%"}, {u"1000"}},
                                 {u"a\\", {u"a\\"}, {u"a"}},
                                 {u"a%b", {u"axb"}, {}, u'%'},
                             });
}

// Ranges follow collation order, where a comes before A and A before b, so [A-C] takes "b" but not
// "a"; reversed bounds are accepted. An empty set matches nothing, and [^] matches any one
// character. A set without a closing bracket runs to the end of the pattern, but a lone "[" at the
// end is literal.
TEST_F(LikeTest, MatchesSets) {
  expect_cases(compare_like, {
                                 {u"[c-a]x", {u"ax", u"bx", u"cx"}, {u"dx"}},
                                 {u"[^a-c]", {u"d"}, {u"b", u""}},
                                 {u"[A-C]", {u"b"}, {u"a"}},
                                 {u"[a-]", {u"a", u"-"}, {u"b"}},
                                 {u"[%_]", {u"%", u"_"}, {u"a"}},
                                 {u"[]a]", {}, {u"a", u"]", u"]a]", u"a]"}},
                                 {u"[^]", {u"^", u"x"}, {u""}},
                                 {u"a[", {u"a["}, {u"ab"}},
                                 {u"[ab", {u"a", u"b"}, {u"[ab"}},
                                 {u"[\\]]", {u"]"}, {u"\\]"}},
                                 {u"[a\\-c]", {u"-"}, {u"b"}},
                                 {u"[\\\\]x", {u"\\", u"]", u"x"}, {u"\\x"}},
                                 {u"[a\\", {u"a", u"\\"}, {WString(1, u'\0')}},
                                 {u"[a-\\", {u"\\", u"5"}, {u"b", WString(1, u'\0')}},
                             });
}

// Only case is ignored: accents and ё against е still count. A final sigma in the text matches the
// capital one in the pattern.
TEST_F(LikeTest, IgnoresCaseOnRequest) {
  expect_cases(compare_nocase_like, {
                                        {u"a_c", {u"ABC"}, {u"ÁBC"}},
                                        {u"[A-C][X]", {u"ax", u"Bx"}, {u"dx"}},
                                        {u"ёЖ", {u"Ёж"}, {u"еж"}},
                                        {u"%ΟΔΟΣ%", {u"η οδος μου"}, {}},
                                    });
}

// Up to 80314 a backslash inside a set is an ordinary member, so [\] is a complete set and the
// next bracket is literal. Outside sets it escapes in both versions.
TEST_F(LikeTest, SetsHaveNoEscapesInOlderVersions) {
  set_compatibility_version(process(), 80314);
  expect_cases(compare_like, {{u"[\\]]", {u"\\]"}, {u"]"}}, {u"[\\a]\\%", {u"\\%", u"a%"}, {u"ab"}}});
  set_compatibility_version(process(), 80315);
  expect_cases(compare_like, {{u"[\\]]", {u"]"}, {u"\\]"}}});
}

// Swedish sorts ä after z, which takes it out of the range.
TEST_F(LikeTest, RangesFollowTheLocale) {
  EXPECT_TRUE(compare_like(u"ä", u"[a-z]", 0));
  useLocale(u"sv_SE");
  EXPECT_FALSE(compare_like(u"ä", u"[a-z]", 0));
}

TEST(LikeWithoutProcessTest, TakesLengthsAndTheDefaultLocale) {
  // The lengths cut off the trailing X, and in the last call they carry the comparison past the
  // embedded null.
  EXPECT_TRUE(compare_like(u"abX", 2, u"a[a-c]", u'\\'));
  EXPECT_TRUE(compare_like(u"ab", u"a_X", 2, u'\\'));
  EXPECT_TRUE(compare_nocase_like(u"A\0bX", 3, u"a\0BY", 3, u'\\'));
}

TEST_F(LikeTest, TakesNoExponentialTime) {
  WString pattern;
  // The text holds no "b", so the match must fail; a matcher that tried every split between 200
  // wildcards would not finish.
  for (int i = 0; i < 200; ++i) pattern += u"%a_";
  EXPECT_FALSE(compare_like(WString(10'000, u'a'), pattern + u"%b%", 0));
}

/// A piece of a pattern, and the letters of kAlphabet that it accepts; none for "%".
struct Element {
  std::u16string_view pattern;
  std::u16string_view exact;
  std::u16string_view nocase;
};

// Repeated letters weight the random draw: half of the units are "a", which makes partial matches
// frequent.
constexpr std::u16string_view kAlphabet = u"aaaabbAя";
constexpr Element kElements[] = {
    {u"a", u"a", u"aA"},          {u"b", u"b", u"b"},       {u"A", u"A", u"aA"},       {u"я", u"я", u"я"},
    {u"_", kAlphabet, kAlphabet}, {u"[^a]", u"bAя", u"bя"}, {u"[A-c]", u"Ab", u"aAb"}, {u"%", {}, {}},
};
// The plain letters must stay at the front of kElements, and "%" must stay last, because the
// random test picks them by position.
constexpr size_t kLiteralElements = 4;

// Takes one view per pattern element. An empty view is "%": it either matches nothing or swallows
// one unit and stays in place. For "%a" on "ba", the first way fails at "b", and the second
// swallows it and then matches "a". The cost is exponential, so it suits only the short patterns
// and texts used here.
bool backtrack(std::span<const std::u16string_view> accepted, std::u16string_view text) {
  if (accepted.empty()) return text.empty();
  if (accepted[0].empty()) {
    return backtrack(accepted.subspan(1), text) || (!text.empty() && backtrack(accepted, text.substr(1)));
  }
  return !text.empty() && accepted[0].find(text[0]) != text.npos && backtrack(accepted.subspan(1), text.substr(1));
}

TEST_F(LikeTest, AgreesWithABacktrackingMatcher) {
  std::mt19937 random(1);
  const Collator collator{Locale()};
  for (int round = 0; round < 3000; ++round) {
    const bool nocase = random() % 2;
    WString pattern;
    std::vector<std::u16string_view> accepted;
    // Pattern and accepted views grow together, so both matchers get the same elements under the
    // same case rule.
    const auto add = [&](const Element& element) {
      pattern += element.pattern;
      accepted.push_back(nocase ? element.nocase : element.exact);
    };
    // Most patterns are open at both ends and many hold only literals, so that every kind of search is put to work.
    const size_t choices = random() % 2 ? kLiteralElements : std::size(kElements);
    // Three rounds in four get a "%" at this end, and the same odds apply at the other. With up to
    // six elements between them, a pattern has at most eight.
    if (random() % 4) add(std::end(kElements)[-1]);
    for (size_t count = random() % 7; count > 0; --count) add(kElements[random() % choices]);
    if (random() % 4) add(std::end(kElements)[-1]);

    // One mask serves all 20 texts, which also shows that a match leaves no state behind for the
    // next.
    const auto mask = (nocase ? create_like_mask_nocase : create_like_mask)(pattern, u'\\', collator);
    for (int i = 0; i < 20; ++i) {
      WString text(random() % 30, u' ');
      for (char16_t& unit : text) unit = kAlphabet[random() % kAlphabet.size()];
      ASSERT_EQ(mask->match(text), backtrack(accepted, text)) << testing::PrintToString(text + u" / " + pattern);
    }
  }
}

}  // namespace
}  // namespace vorn
