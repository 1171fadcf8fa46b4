/*
 * Checks that names are found in any case, that the first of two equal names wins, and that a miss
 * keeps the caller's value.
 */
#include <gtest/gtest.h>

#include <vorn/values/parameters_map.h>

namespace vorn {
namespace {

TEST(ParametersMapTest, FindsNamesInAnyCaseAndLeavesTheHolderAloneOtherwise) {
  const ParametersMap parameters{{u"Ширина", 16}, {u"ШИРИНА", 32}};
  Value value;
  EXPECT_TRUE(parameters.parameter(u"ширина", value));
  EXPECT_FALSE(parameters.parameter(u"Высота", value));
  EXPECT_TRUE(value.equals(16));
}

}  // namespace
}  // namespace vorn
