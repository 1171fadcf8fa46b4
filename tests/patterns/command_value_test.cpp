/*
 * Checks how getCommandValue cuts a value out of a command line from a given position. The
 * reported end is the closing quote or the position after an unquoted value, and npos if there is
 * nothing to read.
 */
#include <gtest/gtest.h>

#include <vorn/patterns/command_value.h>

#include "support/printers.h"

namespace vorn {
namespace {

TEST(CommandValueTest, ReadsPlainAndQuotedValues) {
  const std::tuple<WString, size_t, const char16_t*, size_t> cases[] = {
      {u"/Fvalue rest", 2, u"value", 7},      {u"/F a\"b", 2, u"a\"b", 6},     {uR"(/F "a b" c)", 2, u"a b", 7},
      {uR"(/F"a ""b""")", 2, u"a \"b\"", 10}, {uR"(/F"")", 2, u"", 3},         {uR"("/Na b" c)", 3, u"a b", 6},
      {uR"(x "-N" "y")", 5, u"", 5},          {uR"("/Na" /Fb c)", 8, u"b", 9}, {uR"(/F "a"")", 2, u"", 7},
      {u"/F \t", 2, u"", WString::npos},      {u"/F", 9, u"", WString::npos},  {u"a b", 0, u"a", 1},
  };
  for (const auto& [text, pos, expected, expectedEnd] : cases) {
    // The old content shows that an empty result really clears the string.
    WString value = u"stale";
    size_t end = 0;
    getCommandValue(text, pos, end, value);
    EXPECT_EQ(value, expected) << testing::PrintToString(text);
    EXPECT_EQ(end, expectedEnd) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace vorn
