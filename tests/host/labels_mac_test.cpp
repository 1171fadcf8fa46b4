/*
 * Pins down how LabelsMAC prints, when it counts as set, and how its operators relate a level and
 * a category mask. The comparison test sends a table of pairs through every operator, so a change
 * to one relation shows up beside the others.
 */
#include <gtest/gtest.h>

#include <vorn/host/security/labels_mac.h>

#include "support/printers.h"

namespace vorn::test {
namespace {

// Categories are printed only when non-zero: (2, 0) gives [2]. The largest values guard against
// narrowing or signed output.
TEST(LabelsMacTest, Texts) {
  EXPECT_EQ(LabelsMAC(3, 5).toString(), u"[3;5]");
  EXPECT_EQ(LabelsMAC(2, 0).toString(), u"[2]");
  EXPECT_EQ(LabelsMAC().toString(), u"[0]");
  EXPECT_EQ(LabelsMAC(4294967295u, ~0ull).toString(), u"[4294967295;18446744073709551615]");
  EXPECT_FALSE(LabelsMAC().isItSet());
  EXPECT_TRUE(LabelsMAC(0, 0).isItSet());
}

TEST(LabelsMacTest, ComparesLevelsAndCategories) {
  struct Pair {
    LabelsMAC a, b;
    bool comparable, less, lessOrEqual, equal;
  };
  // Masks are comparable when one contains the other: 0101 lies within 0111, but 0101 and 0011
  // each hold a bit the other lacks, so every ordering is false.
  const Pair cases[] = {
      {{1, 0b0101}, {1, 0b0111}, true, true, true, false},
      {{1, 0b0101}, {1, 0b0011}, false, false, false, false},
      {{7, 0}, {1, 0b1000}, true, true, false, false},  // comparable categories, 0 below 8: `<` is no ordering
      {{5, 0}, {1, 3}, true, true, false, false},
      {{2, 6}, {2, 6}, true, false, true, true},
      {{2, 6}, {3, 6}, true, true, true, false},
      {{0x80000000u, 0}, {1, 0}, true, false, false, false},  // levels compare unsigned
  };
  for (const Pair& pair : cases) {
    SCOPED_TRACE(testing::Message() << pair.a.getLevel() << ',' << pair.a.getCategories() << " vs " << pair.b.getLevel()
                                    << ',' << pair.b.getCategories());
    EXPECT_EQ(pair.a & pair.b, pair.comparable);
    EXPECT_EQ(pair.a | pair.b, !pair.comparable);
    EXPECT_EQ(pair.a < pair.b, pair.less);
    EXPECT_EQ(pair.a <= pair.b, pair.lessOrEqual);
    EXPECT_EQ(pair.a == pair.b, pair.equal);
    EXPECT_EQ(pair.a != pair.b, !pair.equal);
  }
  EXPECT_NE(LabelsMAC(2, 6), LabelsMAC());
  EXPECT_NE(LabelsMAC(0, 0), LabelsMAC(0, 1));
  EXPECT_EQ(LabelsMAC(0, 0), LabelsMAC());  // the set flag plays no part
}

}  // namespace
}  // namespace vorn::test
