/*
 * Checks the regions by which create_diff and precise_diff describe how sequence A becomes
 * sequence B. Fixed cases pin down exact regions, and random texts are edited region by region and
 * compared with an independent longest common subsequence. A last test feeds in an inconsistent
 * comparison, which may end in an exception but not in reads out of range.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <vorn/errors/exceptions.h>
#include <vorn/patterns/diff.h>

#include "support/process_test.h"
#include "support/sequences.h"

namespace vorn {
namespace {

using DiffTest = test::ProcessTest;
using Regions = halvo::List<DiffItem>;
using Texts = test::SequencePair<std::string>;

// Cell [i + 1][j + 1] holds the answer for the first i + 1 and j + 1 letters. Row and column 0
// stay 0 and cover empty texts. "ab" and "ba" give 1.
size_t longest_common_subsequence(const std::string& a, const std::string& b) {
  std::vector lengths(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      lengths[i + 1][j + 1] = a[i] == b[j] ? lengths[i][j] + 1 : std::max(lengths[i][j + 1], lengths[i + 1][j]);
    }
  }
  return lengths.back().back();
}

TEST_F(DiffTest, ReportsChangedRegions) {
  const std::tuple<const char*, const char*, Regions> cases[] = {
      {"", "", {}},
      {"abc", "abc", {}},
      {"abc", "abxc", {{2, 2, 0, 1}}},
      {"abc", "ac", {{1, 1, 1, 0}}},
      {"abc", "xyz", {{0, 0, 3, 3}}},
      {"aa", "aaa", {{2, 2, 0, 1}}},
      {"ab", "ba", {{0, 0, 0, 1}, {1, 2, 1, 0}}},
  };
  for (const auto& [a, b, regions] : cases) EXPECT_EQ(Texts(a, b).diff(), regions) << a << " / " << b;
}

TEST_F(DiffTest, TurnsOneSequenceIntoTheOtherByTheFewestEdits) {
  std::mt19937 random(1);
  const auto randomText = [&](unsigned letters) {
    std::string text(random() % (random() % 2 ? 6 : 40), 0);
    for (char& letter : text) letter = static_cast<char>('a' + random() % letters);
    return text;
  };
  for (unsigned round = 0; round < 3000; ++round) {
    Texts texts(randomText(2 + round % 5), randomText(2 + round % 5));
    SCOPED_TRACE(texts.a + " / " + texts.b);
    std::string edited = texts.a;
    size_t deleted = 0;
    size_t earliest = 0;
    for (const DiffItem& item : texts.diff()) {
      // earliest lies one past the end of the previous region, so neighbouring regions must have
      // an unchanged element between them.
      ASSERT_GE(item.positionA, earliest);
      // Regions are applied from left to right. What precedes positionB is already text B, and
      // what follows is still the untouched rest of A, so positionB is a valid index into edited.
      ASSERT_EQ(edited.substr(item.positionB), texts.a.substr(item.positionA));
      edited.replace(item.positionB, item.countA, texts.b, item.positionB, item.countB);
      deleted += item.countA;
      earliest = item.positionA + item.countA + 1;
    }
    ASSERT_EQ(edited, texts.b);
    // The letters kept from A must be as many as a common subsequence can have, which makes the
    // edit minimal.
    ASSERT_EQ(texts.a.size() - deleted, longest_common_subsequence(texts.a, texts.b));
  }
}

TEST_F(DiffTest, AppendsAbsolutePositionsOfTheGivenRanges) {
  Texts texts("abcdef", "uvwxyz");
  Regions out{{0, 0, 2, 1}};
  // The ranges are begin and end pairs: nothing of A at 2, and 1 to 4 of B, which gives {2, 1, 0,
  // 3}. The region already in out stays, and the two refused calls add nothing.
  create_diff(&texts, out, 2, 2, 1, 4);
  EXPECT_THROW(create_diff(&texts, out, 0, 7, 0, 1), IllegalArgumentException);
  EXPECT_THROW(create_diff(&texts, out, 0, 1, 2, 1), IllegalArgumentException);
  EXPECT_EQ(out, (Regions{{0, 0, 2, 1}, {2, 1, 0, 3}}));
}

TEST_F(DiffTest, RefinesOnlyReplacements) {
  Texts texts("xxabcd", "abcyd");
  Regions out;
  // "d" against "yd" shares the "d", so only the insertion of "y" remains. The pure deletion
  // passes through unchanged.
  precise_diff(&texts, {{0, 0, 2, 0}, {5, 3, 1, 2}}, out);
  EXPECT_EQ(out, (Regions{{0, 0, 2, 0}, {5, 3, 0, 1}}));
}

TEST_F(DiffTest, SurvivesEqualityThatContradictsItself) {
  struct Fickle final : ImplementsOwned<Fickle, IComparableData> {
    size_t sizeA() override { return 9; }
    size_t sizeB() override { return 14; }
    bool equal(size_t a, size_t b) override {
      EXPECT_TRUE(a < sizeA() && b < sizeB());
      // The answer is random, true about two times in three, so the same pair can compare
      // differently when asked again.
      return random() % 3 != 0;
    }
    std::mt19937 random{1};
  } data;

  int failures = 0;
  for (int round = 0; round < 2000; ++round) {
    Regions out;
    try {
      create_diff(&data, out, 0, data.sizeA(), 0, data.sizeB());
    } catch (const ComparatorException& error) {
      ++failures;
      ASSERT_TRUE(out.empty());
      ASSERT_EQ(error.reason(), ComparatorError{1});
      ASSERT_FALSE(error.descr().empty());
      ASSERT_THROW(error.object()->rethrow(), ComparatorException);
    }
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace vorn
