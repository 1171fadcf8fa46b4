#include <gmock/gmock.h>

#include <vorn/text/split.h>

#include "support/printers.h"

namespace vorn {
namespace {

using testing::ElementsAre;

TEST(Split, KeepsTheEmptyFieldsThatTokenizeDrops) {
  EXPECT_THAT(string_split(u",a;,b,", u",;"), ElementsAre(u"", u"a", u"", u"b", u""));
  EXPECT_THAT(string_tokenize(",a;,b,", ",;"), ElementsAre("a", "b"));
  EXPECT_THAT(string_split("", ","), ElementsAre(""));
  EXPECT_THAT(string_tokenize(u"", u","), ElementsAre());
  EXPECT_THAT(string_tokenize("a,b", ""), ElementsAre("a,b"));

  const char16_t* const text = u",a;b,c";
  EXPECT_THAT(string_split(text, text + 5, text, text + 1), ElementsAre(u"", u"a;b", u""));
  EXPECT_THAT(string_tokenize(text, text + 5, text, text + 1), ElementsAre(u"a;b"));
}

TEST(Join, PutsTheSeparatorOnlyBetweenParts) {
  EXPECT_EQ(string_join(string_split(u"a,,c", u","), u"; "), u"a; ; c");
  EXPECT_EQ(string_join({}, ", "), "");
}

TEST(Trim, DropsUnicodeWhiteSpaceAtTheEnds) {
  EXPECT_EQ(trim(u"\u00A0\t a b\r\n\u3000"), u"a b");
  EXPECT_EQ(trim(u"  "), u"");
  EXPECT_TRUE(is_blank_string(u"\u00A0 \t"));
  EXPECT_FALSE(is_blank_string(u" a "));
}

TEST(PathParts, AreTakenApart) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\dir\\file.txt", "C:|\\dir\\|file|.txt"},
      {"archive.tar.gz", "||archive.tar|.gz"},
      {".profile", "|||.profile"},
      {"/a.b\\c/d", "|/a.b\\c/|d|"},
      {"C:", "C:|||"},
      {"", "|||"},
  };
  for (const auto& [path, expected] : cases) {
    CString parts[] = {path, "stale", "stale", "stale"};
    string_splitpath(parts[0], parts[0], parts[1], parts[2], parts[3]);
    EXPECT_EQ(string_join(parts, "|"), expected);
  }
}

TEST(PathParts, ArePutTogetherWithTheMissingMarks) {
  EXPECT_EQ(string_makepath(u"Cx", u"dir", u"f", u"txt"), u"C:dir/f.txt");
  EXPECT_EQ(string_makepath("", "dir\\", "f", ".txt"), "dir\\f.txt");
  EXPECT_EQ(string_makepath("", "", "f", ""), "f");
}

}  // namespace
}  // namespace vorn
