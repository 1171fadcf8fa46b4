#include <optional>

#include <gtest/gtest.h>

#include <vorn/text/search.h>

#include "support/printers.h"

namespace vorn {
namespace {

using Ends = std::pair<size_t, size_t>;

std::optional<Ends> found(const WString& text, const WString& pattern, int flags, size_t start = 0, size_t count = 0) {
  Ends ends;
  if (!find_substring(text, pattern, flags, ends.first, ends.second, start, count)) return std::nullopt;
  return ends;
}

TEST(Replace, AnEmptyPatternOccursAtTheStartButNotEverywhere) {
  CString text = "aba";
  EXPECT_TRUE(replace(text, "a", "xy"));
  EXPECT_TRUE(replace(text, "", ">"));
  EXPECT_FALSE(replace(text, "q", "z"));
  EXPECT_EQ(replace_all(text, "", "z"), 0);
  EXPECT_EQ(text, ">xyba");
}

TEST(Replace, AllNeitherOverlapsNorSearchesItsOwnOutput) {
  WString text = u"aaaaa";
  EXPECT_EQ(replace_all(text, u"aa", u"ba"), 2);
  EXPECT_EQ(text, u"babaa");
  EXPECT_EQ(replace_all(text, u"b", text), 2);
  EXPECT_EQ(text, u"babaaababaaaa");
}

TEST(FindSubstring, HeedsItsFlags) {
  EXPECT_EQ(found(u"мир Мир", u"Мир", 0), Ends(0, 2));
  EXPECT_EQ(found(u"мир Мир", u"Мир", kFindCaseSensitive), Ends(4, 6));
  EXPECT_EQ(found(u"foo_bar яfoo foo", u"foo", kFindWholeWord), Ends(13, 15));
  EXPECT_EQ(found(u"Abc", u"abc", kFindWholeText), Ends(0, 2));
  EXPECT_FALSE(find_substring(u"abcd", u"abc", kFindWholeText));
  EXPECT_FALSE(find_substring(u"abc", u"", 0));
  EXPECT_EQ(found(u"ßa", u"A", 0), Ends(2, 2));
}

TEST(FindSubstring, AMatchBeginsInsideTheWindowWhoseEdgesEndAWord) {
  EXPECT_EQ(found(u"ab..ab", u"ab", 0, 1, 4), Ends(4, 5));
  EXPECT_EQ(found(u"ab..ab", u"ab", 0, 1, 3), std::nullopt);
  EXPECT_EQ(found(u"ab..ab", u"ab", 0, 1, WString::npos), Ends(4, 5));
  EXPECT_EQ(found(u"ab", u"ab", 0, 9), std::nullopt);
  EXPECT_EQ(found(u"xabx", u"ab", kFindWholeWord, 1, 2), Ends(1, 2));
}

TEST(ReplaceSubstring, WorksInThePositionsOfTheUnfoldedText) {
  WString text = u"ßßab ab";
  Ends ends;
  ASSERT_TRUE(replace_substring(text, u"AB", u"xyz", 0, ends.first, ends.second, 3));
  EXPECT_EQ(text, u"ßßab xyz");
  EXPECT_EQ(ends, Ends(5, 7));
  EXPECT_FALSE(replace_substring(text, u"s", u"-", 0, ends.first, ends.second));
}

TEST(ReplaceSubstring, AllReplacesOnlyWholeCharacters) {
  const std::tuple<WString, WString, int, WString> cases[] = {
      {u"aAa", u"a", 0, u"<a><a><a>"},
      {u"aAa", u"a", kFindCaseSensitive, u"<a>A<a>"},
      {u"a ab a", u"a", kFindWholeWord, u"<a> ab <a>"},
      {u"Straße STRASSE", u"ss", 0, u"Stra<a>e STRA<a>E"},
      {u"sßS", u"s", 0, u"<a>ß<a>"},
      {u"sß", u"ss", 0, u"s<a>"},
      {u"ß𐐀x", u"𐐨", 0, u"ß<a>x"},
      {u"ß", u"SS", kFindWholeText, u"<a>"},
      {u"ß", u"s", 0, u"ß"},
  };
  for (const auto& [original, pattern, flags, expected] : cases) {
    WString text = original;
    EXPECT_EQ(replace_substring_all(text, pattern, u"<a>", flags), original != expected);
    EXPECT_EQ(text, expected);
  }
}

}  // namespace
}  // namespace vorn
