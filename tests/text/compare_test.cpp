#include <unordered_map>

#include <gtest/gtest.h>

#include <vorn/text/compare.h>

namespace vorn {
namespace {

TEST(Compare, GivesTheDifferenceOfSignedBytesOrUnsignedUnits) {
  EXPECT_EQ(compare("\xE9", "a"), -120);
  EXPECT_EQ(compare(u"\xFFE9", u"a"), 0xFFE9 - 'a');
  EXPECT_EQ(compare(u"ab", u"abcd"), -2);
  const char* const text = "abc";
  EXPECT_EQ(compare(text, 3, text, 1), 2);
}

TEST(Compare, IgnoringCaseOrdersByTheLowerFormOfTheUpperForm) {
  EXPECT_EQ(compare_nocase(u"Ёж", u"ёЖ"), 0);
  EXPECT_EQ(compare_nocase(u"a", u"B"), -1);
  EXPECT_EQ(compare_nocase(u"_", u"A"), '_' - 'a');
  EXPECT_EQ(compare_nocase(u"ςıİ\u212A", u"σiik"), 0);
  EXPECT_NE(compare_nocase(u"ß", u"ss"), 0);
  EXPECT_EQ(compare_nocase("A\xC9", "a\xE9"), -0x20);
  EXPECT_TRUE(equal_nocase(u'ſ', u'S'));
}

TEST(Hash, KeepsItsStoredValues) {
  EXPECT_EQ(hash(u"ab"), 3687);
  EXPECT_EQ(hash(u"\xFFFF"), 0xFFFF);
  EXPECT_EQ(hash("\xFF"), -1);
  EXPECT_EQ(hash("zzzzzzzzzz"), -605081396);
  EXPECT_EQ(hash_nocase("AB"), 3687);
  EXPECT_EQ(hash_nocase(u"ЁЖς"), hash(u"ёжσ"));
  const char* const text = "abc";
  EXPECT_EQ(hash(text + 2, text), 0);
}

TEST(Hash, KeysATableThatIgnoresCase) {
  const std::unordered_map<WString, int, HashNocase, CompareNocase> table{{u"Количество", 1}};
  EXPECT_TRUE(table.contains(u"кОЛИЧЕСТВО"));
  EXPECT_FALSE(table.contains(u"Количеств"));
}

}  // namespace
}  // namespace vorn
