#include <climits>

#include <gtest/gtest.h>

#include <vorn/presentation/paper.h>

namespace vorn {
namespace {

TEST(PaperSizesTest, SizesInMillimetresWithA4ForUnknownIds) {
  const PaperSizes papers(NumericRoundMode::Round15as20);
  const struct {
    int32_t id;
    bool known;
    double width;
    double height;
  } cases[] = {
      {9, true, 210, 297},      {1, true, 215.9, 279.4}, {19, true, 98.4, 225.4},  {22, true, 120.6, 279.4},
      {24, true, 431.7, 558.7}, {38, true, 92.1, 165.1}, {39, true, 377.8, 279.4}, {53, true, 235.5, 322.3},
      {118, true, 458, 324},    {-1, true, 210, 297},    {0, false, 210, 297},     {25, false, 210, 297},
      {26, false, 210, 297},    {48, false, 210, 297},   {119, false, 210, 297},
  };
  for (const auto& c : cases) {
    Numeric width;
    Numeric height;
    EXPECT_EQ(papers.getPaperSize(c.id, width, height), c.known) << c.id;
    EXPECT_EQ(width, Numeric(c.width)) << c.id;
    EXPECT_EQ(height, Numeric(c.height)) << c.id;
  }
}

TEST(PaperSizesTest, InchSizesRoundInTheGivenMode) {
  Numeric width;
  Numeric height;
  PaperSizes(NumericRoundMode::Round15as20).getPaperSize(7, width, height);
  EXPECT_EQ(width, Numeric(184.2));
  EXPECT_EQ(height, Numeric(266.7));
  PaperSizes(NumericRoundMode::Round15as10).getPaperSize(7, width, height);
  EXPECT_EQ(width, Numeric(184.1));
}

TEST(PaperSizesTest, ParsesTableNamesAndWindowsNumbers) {
  const struct {
    const char16_t* text;
    bool parsed;
    int32_t id;
  } cases[] = {
      {u"a4", true, 9},
      {u"A4", true, 9},
      {u"a4 ", false, 0},
      {u"pRC envelope #10 ROTATED", true, 118},
      {u"windows:256", true, 256},
      {u"Windows: 300", true, 300},
      {u"Windows:\u3000+7", true, 7},
      {u"Windows:-3", true, -3},
      {u"Windows:4294967297", true, 1},
      {u"Windows:12x", false, 0},
      {u"Windows:", false, 0},
      {u"Windows: ", false, 0},
      {u"Windows:-", false, 0},
      {u"Windows:+-1", false, 0},
      {u"Window:1", false, 0},
      {u"", false, 0},
  };
  for (const auto& c : cases) {
    int32_t id = 0;
    EXPECT_EQ(PaperSizes::parsePaperName(c.text, id), c.parsed) << testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(id, c.id);
  }
}

TEST(PaperSizesTest, EveryNameReadsBack) {
  WString name;
  ASSERT_TRUE(PaperSizes::getPaperName(9, name));
  EXPECT_EQ(name, u"A4");
  ASSERT_TRUE(PaperSizes::getPaperName(48, name));
  EXPECT_EQ(name, u"Windows:48");
  PaperSizes::getPaperName(-3, name);
  EXPECT_EQ(name, u"Windows:-3");
  for (int32_t id = -2; id <= 121; ++id) {
    int32_t parsed = INT_MIN + 1;
    PaperSizes::getPaperName(id, name);
    ASSERT_TRUE(PaperSizes::parsePaperName(name.view(), parsed)) << id;
    EXPECT_EQ(parsed, id);
  }
  for (const int32_t id : {INT_MIN, INT_MAX}) {
    int32_t parsed = 0;
    PaperSizes::getPaperName(id, name);
    ASSERT_TRUE(PaperSizes::parsePaperName(name.view(), parsed));
    EXPECT_EQ(parsed, id);
  }
}

}  // namespace
}  // namespace vorn
