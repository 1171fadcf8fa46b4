#include <gmock/gmock.h>

#include <vorn/formatted/string_search.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

struct Search {
  StringSearchResult result;
  halvo::Vector<MatchRange> ranges;
};

Search search(const InterfacePtr<IStringSearchState>& state, const WString& text, bool formatted = false) {
  Search out;
  out.result = state->search(text, formatted, nullptr, nullptr, &out.ranges);
  return out;
}

MatchRange r(size_t start, size_t end) { return {start, end}; }

class StringSearchTest : public ProcessTest {};

TEST_F(StringSearchTest, PreparesSortedDistinctWords) {
  const auto state = begin_string_search(u"  foo\tbar foo ", kMatchAnywhere, false);
  const Search found = search(state, u"foobar");
  EXPECT_EQ(found.result, kAllWordsFound);
  EXPECT_THAT(found.ranges, ElementsAre(r(3, 6), r(0, 3)));
  EXPECT_EQ(search(begin_string_search(u"", kMatchAnywhere, false), u"x").result, kNoWordFound);
  EXPECT_EQ(begin_string_search(u"", kMatchAnywhere, false)->result(), kNoWordFound);
  EXPECT_EQ(search(begin_string_search(u"x", static_cast<StringMatchMode>(7), false), u"x").result, kNoWordFound);
}

TEST_F(StringSearchTest, FindsEveryOccurrenceWithoutOverlap) {
  EXPECT_THAT(search(begin_string_search(u"aa", kMatchAnywhere, false), u"aaaaa").ranges,
              ElementsAre(r(0, 2), r(2, 4)));
  EXPECT_THAT(search(begin_string_search(u"foo", kMatchAnywhere, true), u"FooBar").ranges, ElementsAre(r(0, 3)));
  EXPECT_EQ(search(begin_string_search(u"foo", kMatchAnywhere, false), u"FooBar").result, kNoWordFound);
  EXPECT_THAT(search(begin_string_search(u"FOO", kMatchAnywhere, true), u"xfoo").ranges, ElementsAre(r(1, 4)));
}

TEST_F(StringSearchTest, MatchesAtWordStarts) {
  const struct {
    const char16_t* word;
    const char16_t* text;
    halvo::Vector<MatchRange> ranges;
  } cases[] = {
      {u"bar", u"foobar", {}},       {u"bar", u"foo bar", {r(4, 7)}},      {u"bar", u"foo-barn", {r(4, 7)}},
      {u"12", u"a0012b", {r(3, 5)}}, {u"012", u"a0012b", {r(2, 5)}},       {u"0012", u"12", {}},
      {u"012", u"12", {}},           {u"-", u"a--b-", {r(1, 2), r(4, 5)}}, {u"ab", u"abab ab", {r(0, 2), r(5, 7)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(WString(c.word)) + " in " + testing::PrintToString(WString(c.text)));
    EXPECT_EQ(search(begin_string_search(c.word, kMatchWordStart, false), c.text).ranges, c.ranges);
  }
}

TEST_F(StringSearchTest, KeepsTheFirst32Words) {
  halvo::Vector<WString> words;
  WString text;
  for (int n = 0; n < 40; ++n) {
    words.push_back(u"w" + WString(std::u16string_view(u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN").substr(n, 1)));
  }
  for (const WString& word : words) {
    if (word < u"wl") text.append(word + u" ");
  }
  // In unit order the upper-case letters come first: wA..wN, then wa..wr are the first 32.
  const auto state = begin_string_search(words, kMatchAnywhere, false);
  InterfacePtr<IStringSearchState> next;
  WString upper;
  for (const char16_t letter : std::u16string_view(u"ABCDEFGHIJKLMNabcdefghijklmnopqr"))
    upper.append(WString(u"w") + letter);
  EXPECT_EQ(state->search(upper, false, &next, nullptr, nullptr), kAllWordsFound);
  EXPECT_EQ(next->result(), kAllWordsFound);
  EXPECT_EQ(state->search(u"ws", false, nullptr, nullptr, nullptr), kNoWordFound);
}

TEST_F(StringSearchTest, ChainedStatesGatherWhatTheyFound) {
  const auto first = begin_string_search(u"one two", kMatchAnywhere, false);
  InterfacePtr<IStringSearchState> second;
  EXPECT_EQ(first->search(u"one", false, &second, nullptr, nullptr), kSomeWordsFound);
  InterfacePtr<IStringSearchState> third;
  EXPECT_EQ(second->search(u"two", false, &third, nullptr, nullptr), kSomeWordsFound);
  EXPECT_EQ(first->result(), kNoWordFound);
  EXPECT_EQ(second->result(), kSomeWordsFound);
  EXPECT_EQ(third->result(), kAllWordsFound);
}

TEST_F(StringSearchTest, SearchesTheTextRunsOfMarkUp) {
  const auto state = begin_string_search(u"ab", kMatchAnywhere, true);
  EXPECT_THAT(search(state, u"<b>x</>A<i>B</>", true).ranges, ElementsAre(r(1, 3)));
  EXPECT_THAT(search(state, u"a<tab>b ab", true).ranges, ElementsAre(r(4, 6)));
  EXPECT_THAT(search(state, u"<<ab", true).ranges, ElementsAre(r(1, 3)));
}

TEST_F(StringSearchTest, HighlightsMergedRanges) {
  WString out;
  halvo::Vector<MatchRange> ranges;
  const auto state = begin_string_search(u"bc", kMatchAnywhere, true);
  EXPECT_EQ(state->search(u"abcabc", false, nullptr, &out, &ranges), kAllWordsFound);
  EXPECT_THAT(ranges, ElementsAre(r(1, 3), r(4, 6)));
  EXPECT_EQ(out, u"a<b><colorstyle -46>bc</></>a<b><colorstyle -46>bc</></>");
  const auto touching = begin_string_search(u"ab cd", kMatchAnywhere, false);
  EXPECT_EQ(touching->search(u"abcd", false, nullptr, &out, &ranges), kAllWordsFound);
  EXPECT_THAT(ranges, ElementsAre(r(0, 4)));
  EXPECT_EQ(touching->search(u"x<b>y</>z\n", true, nullptr, &out, nullptr), kNoWordFound);
  EXPECT_EQ(out, u"x<b>y</>z\n");
  EXPECT_EQ(begin_string_search(u"b", kMatchAnywhere, false)->search(u"a<b>b</>", true, nullptr, &out, nullptr),
            kAllWordsFound);
  EXPECT_EQ(out, u"a<b><colorstyle -46>b</></>");
}

}  // namespace
}  // namespace vorn::test
