#include <gtest/gtest.h>

#include <vorn/text/c_strings.h>
#include <vorn/text/widen.h>

#include "support/printers.h"

namespace vorn {
namespace {

using namespace std::string_view_literals;

TEST(Widen, ExtendsTheSignAndNarrowUndoesOnlyThat) {
  EXPECT_EQ(widen("a\xE9"), u"a\xFFE9");
  EXPECT_EQ(narrow(u"a\xFFE9é😀"), "a\xE9???");
}

TEST(CStrings, OnlyTheNarrowBoundedCopyPads) {
  CString bytes = "......";
  string_ncpy(bytes.data(), "a", 4);
  EXPECT_EQ(bytes, "a\0\0\0.."sv);

  WString units = u"......";
  string_ncpy(units.data(), u"a", 4);
  EXPECT_EQ(units, u"a\0...."sv);
  string_ncpy(units.data(), u"abcdef", 3);
  EXPECT_EQ(units, u"abc...");
}

TEST(CStrings, AppendingAlwaysTerminates) {
  WString units = u"........";
  string_ncat(string_cat(string_cpy(units.data(), u"a"), u"b"), u"xyz", 2);
  EXPECT_EQ(units, u"abxy\0..."sv);
}

TEST(CStrings, SearchesPointIntoTheText) {
  const char16_t* const text = u"abab";
  EXPECT_EQ(string_chr(text, u'b'), text + 1);
  EXPECT_EQ(string_chr(text, u'\0'), text + 4);
  EXPECT_EQ(string_chr(text, u'c'), nullptr);
  EXPECT_EQ(string_rchr(text, u'b'), text + 3);
  EXPECT_EQ(string_rchr(text, u'\0'), nullptr);
  EXPECT_EQ(string_str(text, u"ba"), text + 1);
  EXPECT_EQ(string_str(text, u""), text);
  EXPECT_EQ(string_str(u"", u"a"), nullptr);

  const char* const bytes = "ab";
  EXPECT_EQ(string_rchr(bytes, '\0'), bytes + 2);
}

}  // namespace
}  // namespace vorn
