/*
 * Checks the conversion between compatibility modes and their texts, where reading is stricter
 * than writing.
 */
#include <gtest/gtest.h>

#include <vorn/values/compatibility_mode.h>

#include "support/printers.h"

namespace vorn {
namespace {

TEST(CompatibilityModeTest, ReadsOnlyKnownModes) {
  // Three numbers make one value with two digits for each of the last two: 8 * 10000 + 3 * 100 +
  // 24 = 80324. Whatever does not give a known mode reads as 0.
  const std::pair<WString, uint32_t> cases[] = {
      {u"8.3.24", 80324}, {u"08.03.01", 80301}, {u"8. 3. 24rc", 80324}, {u"8.2.14", 80214}, {u"1st", 1}, {u"2", 2},
      {u"8.2.13", 0},     {u"8.3.25", 0},       {u"8.3.0", 0},          {u"8.3.100", 0},    {u"3", 0},   {u"-1", 0},
      {u"8.-3.1", 0},     {u"8.3.24.1", 0},     {u"80324", 0},          {u"0.0.1", 0},      {u"8.3", 0}, {u"", 0},
  };
  for (const auto& [text, mode] : cases) {
    EXPECT_EQ(compatibility_mode_from_wstring(text), CompatibilityMode{mode}) << testing::PrintToString(text);
  }
}

TEST(CompatibilityModeTest, WritesThreeNumbers) {
  EXPECT_EQ(compatibility_mode_to_wstring(CompatibilityMode::V8_3_1), u"8.3.1");
  EXPECT_EQ(compatibility_mode_to_wstring(CompatibilityMode::V8_2_14), u"8.2.14");
  // This mode is read from "2" but written with three numbers, so text and mode do not convert
  // back and forth unchanged.
  EXPECT_EQ(compatibility_mode_to_wstring(CompatibilityMode::Special2), u"0.0.2");
}

}  // namespace
}  // namespace vorn
