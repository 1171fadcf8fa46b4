/*
 * Checks the paper table of the presentation service: sizes by id, parsing of names, and names
 * that read back to their ids. The service is fetched from the process of the fixture, and one
 * test replaces it there to show when its sizes are worked out.
 */
#include <climits>

#include <gtest/gtest.h>

#include <vorn/presentation/system_presentation.h>

#include "support/process_test.h"

namespace vorn {
namespace {

using PaperSizesTest = test::ProcessTest;

TEST_F(PaperSizesTest, SizesInMillimetresWithA4ForUnknownIds) {
  ISystemPresentation& papers = *get_system_presentation();
  // Column known is the expected result. An unknown id returns false but still fills in 210 by
  // 297, so a caller that ignores the result gets a usable size.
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

TEST_F(PaperSizesTest, InchSizesRoundInTheModeOfTheProcessAtTheStartOfTheService) {
  Numeric width;
  Numeric height;
  get_system_presentation()->getPaperSize(7, width, height);
  EXPECT_EQ(width, Numeric(184.2));
  EXPECT_EQ(height, Numeric(266.7));

  // The width falls on a half between 184.1 and 184.2, so the rounding mode decides it. A new mode
  // changes nothing until the service is registered anew, because the sizes keep the mode in force
  // when it started.
  process().setRoundMode(NumericRoundMode::Round15as10);
  get_system_presentation()->getPaperSize(7, width, height);
  EXPECT_EQ(width, Numeric(184.2));
  ASSERT_TRUE(process().revokeService(kSystemPresentationClsid));
  ASSERT_TRUE(process().registerService(kSystemPresentationClsid, ISystemPresentation::kIid));
  get_system_presentation()->getPaperSize(7, width, height);
  EXPECT_EQ(width, Numeric(184.1));
}

TEST_F(PaperSizesTest, ParsesTableNamesAndWindowsNumbers) {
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
  // Table names must match whole, though in any case. After the Windows prefix, blanks and one
  // sign may come before the digits, and nothing may follow them. Large numbers wrap: 4294967297
  // is 2^32 + 1 and reads as 1.
  for (const auto& c : cases) {
    int32_t id = 0;
    EXPECT_EQ(get_system_presentation()->parsePaperName(c.text, id), c.parsed)
        << testing::PrintToString(std::u16string(c.text));
    EXPECT_EQ(id, c.id);
  }
}

TEST_F(PaperSizesTest, EveryNameReadsBack) {
  ISystemPresentation& papers = *get_system_presentation();
  WString name;
  ASSERT_TRUE(papers.getPaperName(9, name));
  EXPECT_EQ(name, u"A4");
  ASSERT_TRUE(papers.getPaperName(48, name));
  EXPECT_EQ(name, u"Windows:48");
  papers.getPaperName(-3, name);
  EXPECT_EQ(name, u"Windows:-3");
  for (int32_t id = -2; id <= 121; ++id) {
    // This start value lies outside the range of the loop, so a parser that reports success
    // without writing an id is noticed.
    int32_t parsed = INT_MIN + 1;
    papers.getPaperName(id, name);
    ASSERT_TRUE(papers.parsePaperName(name, parsed)) << id;
    EXPECT_EQ(parsed, id);
  }
  // The digits of INT_MIN, 2147483648, don't fit a positive int32_t, so the sign has to be handled
  // without losing the lowest value.
  for (const int32_t id : {INT_MIN, INT_MAX}) {
    int32_t parsed = 0;
    papers.getPaperName(id, name);
    ASSERT_TRUE(papers.parsePaperName(name, parsed));
    EXPECT_EQ(parsed, id);
  }
}

}  // namespace
}  // namespace vorn
