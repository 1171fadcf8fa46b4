/*
 * Checks that a URL value cuts its parts out of the text by stored offsets, and when it counts as
 * broken.
 */
#include <gtest/gtest.h>

#include <vorn/base/io/url.h>

#include "support/printers.h"

namespace vorn {
namespace {

TEST(UrlValue, CutsItsPartsAtTheMarks) {
  // The marks are offsets into the text: 0 to 3 is net, 8 to 13 the host with its brackets, 29 to
  // 32 the fragment.
  const URL url(u"net://u@[::1]:80/d/f.txt;x=1#top", true,
                {0, 3, 4, 6, 7, 7, 7, 8, 9, 12, 13, 14, 16, 16, 19, 20, 21, 24, 25, 28, 29, 32, 32}, true);
  EXPECT_EQ(url.login(), u"u@");
  EXPECT_EQ(url.host(), u"[::1]");
  EXPECT_EQ(url.networkLocation(), u"u@[::1]:80");
  EXPECT_EQ(url.location(), u"//u@[::1]:80/d/f.txt;x=1");
  EXPECT_EQ(url.filePath(), u"/d/");
  EXPECT_EQ(url.fileName(), u"f.txt");
  EXPECT_EQ(url.fullPathName(), u"/d/f.txt");
  EXPECT_EQ(url.fragment(), u"top");
  EXPECT_EQ(url.secureContent(), u"net://XXXXX@[::1]:80/d/f.txt;x=1#top");
  EXPECT_TRUE(url.absolute() && !url.broken());
}

TEST(UrlValue, IsBrokenOnlyByARestThatIsNotBlank) {
  EXPECT_TRUE(URL::unparsed(u"zz://a/b").broken());
  EXPECT_FALSE(URL::unparsed(u" \t").broken());

  const URL empty;
  URL::Marks marks{1};
  // The single mark given is replaced, not added to.
  empty.marks(marks);
  EXPECT_EQ(marks, URL::Marks(23));
  EXPECT_FALSE(empty.broken() || empty.absolute());
  EXPECT_EQ(empty.scheme(), u"");
  EXPECT_EQ(empty.memorySize(), 78U);
}

}  // namespace
}  // namespace vorn
