/*
 * Checks regular expression matching over UTF-16 text: flags, groups, regions, replacement, error
 * codes and quoting. A Matcher keeps state between calls, so the order inside a test matters: a
 * find goes on from the previous match, group and start read the latest match, and reset discards
 * position and region. Failures arrive as RegexException and are compared by code, after which the
 * same matcher is often used again to show that it still works.
 */
#include <vorn/patterns/regex.h>

#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/raised.h"

namespace vorn {
namespace {

using RegexTest = test::ProcessTest;

// ICU status codes, in the form in which RegexException::code() hands them on.
constexpr int32_t kIllegalArgument = 1;
constexpr int32_t kIndexOutOfBounds = 8;
constexpr int32_t kInvalidState = 0x10302;
constexpr int32_t kMismatchedParenthesis = 0x10306;
constexpr int32_t kStackOverflow = 0x10311;

TEST_F(RegexTest, EachFlagChangesTheMatch) {
  const std::tuple<uint32_t, const char16_t*, const char16_t*> cases[] = {
      {1, u"ABC", u"abc"}, {2, u"a b # c", u"ab"}, {4, u"a.b", u"a\nb"}, {8, u"a\n^b", u"a\nb"}};
  for (const auto& [flag, pattern, text] : cases) {
    EXPECT_TRUE(matches_pattern(pattern, text, flag)) << flag;
    // Turns on the other bits, except the comments one, to show that none of them can stand in for
    // the flag under test.
    EXPECT_FALSE(matches_pattern(pattern, text, ~flag & ~uint32_t{kRegexComments})) << flag;
  }
  // The whole text has to match, so the trailing d is enough to refuse.
  EXPECT_FALSE(matches_pattern(u"a.c", u"abcd", 0));
  EXPECT_TRUE(matches_pattern({}, {}, 0));
}

TEST_F(RegexTest, FindsMatchesAndGroupsInItsOwnCopyOfTheInput) {
  WString input = u"😀1b22, and enough to be on the heap";
  Matcher matcher(u"(x)|(\\d+)", input, 0);
  // Changes the caller's string after the matcher is built. The first match below is still 1,
  // which would be 9 if the buffer were shared.
  input[2] = u'9';
  EXPECT_EQ(matcher.groupCount(), 2);
  ASSERT_TRUE(matcher.find());
  EXPECT_EQ(matcher.group(), u"1");
  EXPECT_EQ(matcher.group(1), u"");
  // Group 1 is the alternative that took no part in the match: its text is empty and its start is
  // npos.
  EXPECT_EQ(matcher.start(1), WString::npos);
  ASSERT_TRUE(matcher.find());
  // Offsets count UTF-16 units. The emoji takes 0 and 1, the digit 1 is at 2 and b at 3, so 22
  // spans 4 to 6.
  EXPECT_EQ(std::pair(matcher.start(2), matcher.end(2)), std::pair(size_t{4}, size_t{6}));
  EXPECT_FALSE(matcher.find());
  // An explicit start works even after a failed find, and begins inside 22, leaving one digit.
  ASSERT_TRUE(matcher.find(5));
  EXPECT_EQ(matcher.group(), u"2");

  matcher.reset(u"7a");
  EXPECT_FALSE(matcher.matches());
  ASSERT_TRUE(matcher.lookingAt());
  EXPECT_EQ(matcher.group(), u"7");
}

TEST_F(RegexTest, KeepsToItsRegionUntilReset) {
  Matcher matcher(u"b+$", u"abbc", 0);
  // Units 1 to 3 are bb, and $ accepts the region's end although c follows in the text.
  EXPECT_TRUE(matcher.region(1, 3).matches());
  EXPECT_TRUE(matcher.hitEnd() && matcher.requireEnd());
  // The text has 4 units, so 500 is refused, and the earlier region must stay in force.
  EXPECT_EQ(test::caught<RegexException>([&] { matcher.region(2, 500); }).code(), kIllegalArgument);
  EXPECT_EQ(matcher.regionStart(), 1);
  EXPECT_EQ(matcher.regionEnd(), 3);
  matcher.reset();
  EXPECT_FALSE(matcher.find());
}

TEST_F(RegexTest, Replaces) {
  Matcher matcher(u"(\\w+)=", u"x= y=", 0);
  EXPECT_EQ(matcher.replaceAll(u"[$1]"), u"[x] [y]");
  EXPECT_EQ(test::caught<RegexException>([&] { matcher.replaceAll(u"$2"); }).code(), kIndexOutOfBounds);
  EXPECT_EQ(matcher.replaceFirst({}), u" y=");
}

TEST_F(RegexTest, ReportsFailuresAndStaysUsable) {
  Matcher matcher(u"(a|b)*c", 0);
  EXPECT_EQ(test::caught<RegexException>([&] { matcher.start(); }).code(), kInvalidState);
  EXPECT_EQ(test::caught<RegexException>([&] { matcher.find(1); }).code(), kIndexOutOfBounds);
  // The group repeats once per letter and no c ever comes, so saved backtracking states pile up
  // until the engine's stack limit is hit.
  matcher.reset(WString(2'000'000, u'a'));
  EXPECT_EQ(test::caught<RegexException>([&] { matcher.find(); }).code(), kStackOverflow);
  matcher.reset(u"abc");
  EXPECT_TRUE(matcher.matches());
  // Cut to 32 bits, this number would become 0, a valid group, so the range check must see its
  // full width.
  EXPECT_EQ(test::caught<RegexException>([&] { matcher.group(size_t{1} << 32); }).code(), kIndexOutOfBounds);
}

TEST_F(RegexTest, ErrorNamesThePatternAndSurvivesItsRecord) {
  const RegexException error = test::caught<RegexException>([] { Matcher(u"%s(", 0); });
  // The pattern holds %s to show that it is put into the message literally, not used as a format.
  EXPECT_EQ(error.descr(), u"Regular expression error 0x10306 (U_REGEX_MISMATCHED_PAREN)\n%s(");

  const WString record = test::serialized(error);
  // 66310 is 0x10306 in decimal, stored as the last field.
  EXPECT_TRUE(record.ends_with(u"},0,66310}"));
  const auto object = RegexException().object();
  // Swaps the closing brace for one more field, which the reader has to tolerate.
  test::read_text(record.substr(0, record.size() - 1) + u",\"later\"}",
                  [&](IInPersistenceStorage* storage) { query<IPersistentObject>(object)->read(storage); });
  const RegexException arrived = test::caught<RegexException>([&] { object->rethrow(); });
  EXPECT_EQ(arrived.code(), kMismatchedParenthesis);
  EXPECT_EQ(arrived.descr(), error.descr());
}

TEST_F(RegexTest, QuotesEverySpecialUnitButTheBar) {
  EXPECT_EQ(quote_pattern(u"a.b(c)|/&-"), u"a\\.b\\(c\\)|/\\&\\-");
  WString text;
  for (char16_t unit = 0; unit < 0x100; ++unit) {
    // The bar is left unescaped by quote_pattern, so it would split the pattern into alternatives
    // and the whole text would no longer match.
    if (unit != u'|') text += unit;
  }
  EXPECT_TRUE(matches_pattern(quote_pattern(text), text, 0));
}

}  // namespace
}  // namespace vorn
