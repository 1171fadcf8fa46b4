#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/text/compare.h>
#include <vorn/text/interned_string.h>
#include <vorn/text/number_text.h>

#include "support/allocation_watch.h"

namespace vorn {
namespace {

using Name = basic_cstring<char16_t>;

int sign(int number) { return (number > 0) - (number < 0); }

template <class Ch>
void expect_agreement_with_the_texts(std::initializer_list<const Ch*> texts) {
  const std::vector<basic_cstring<Ch>> names(texts.begin(), texts.end());
  for (const auto a : names) {
    EXPECT_EQ(a.hash(), hash(a.str()));
    EXPECT_EQ(a.hashNocase(), hash_nocase(a.str()));
    for (const auto b : names) {
      EXPECT_EQ(a == b, a.str() == b.str());
      EXPECT_EQ(a.compare(b), sign(compare(a.str(), b.str())));
      EXPECT_EQ(a.compareNocase(b), sign(compare_nocase(a.str(), b.str())));
    }
  }
}

TEST(InternedString, OrdersAndHashesAsItsTextDoes) {
  expect_agreement_with_the_texts({u"b", u"abc", u"", u"ABC", u"ёж", u"a", u"Ёж", u"abc", u"B"});
  expect_agreement_with_the_texts({"b", "\xE9", "a", "", "A"});
  EXPECT_EQ(Name(), Name(u""));
}

TEST(InternedString, AFailedAllocationLeavesTheTableSound) {
  // The table keeps each text for good, so each run asks for one that is new to it.
  static int32_t run = 0;
  WString fresh(u"oom-a");
  WString number;
  fresh.append(string_ito(++run, number));
  const Name after(u"oom-b");
  const uint32_t rank = after.record().rank;
  {
    const test::AllocationWatch watch(0);
    EXPECT_THROW(Name(fresh.c_str()), std::bad_alloc);
  }
  EXPECT_EQ(after.record().rank, rank);
  EXPECT_LT(Name(fresh.c_str()), after);
}

TEST(InternedString, OrderHoldsWhileOtherThreadsRenumber) {
  const Name low(u"~a");
  const Name high(u"~B");
  std::vector<Name> results[4];
  std::vector<std::jthread> threads;
  for (auto& names : results) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        names.emplace_back(string_ito(i));
        ASSERT_EQ(low.compare(high), 1);
        ASSERT_EQ(low.compareNocase(high), -1);
      }
    });
  }
  threads.clear();
  for (const auto& names : results) EXPECT_EQ(names, results[0]);
}

}  // namespace
}  // namespace vorn
