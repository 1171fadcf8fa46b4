#include <gmock/gmock.h>

#include <vorn/errors/buffer_exception.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/io_exception.h>

#include "support/default_locale.h"
#include "support/printers.h"

namespace vorn {
namespace {

using testing::Property;
using testing::Throws;

TEST(Description, JoinsTextDetailAndPlace) {
  EXPECT_EQ(format_exception_descr(u"A", u"B"), u"A\nB");
  EXPECT_EQ(format_exception_descr(u"A", u""), u"A");
  EXPECT_EQ(format_exception_descr(u"", u"B"), u"");
  EXPECT_EQ(format_exception_descr("vornmod", 12, u"C:\\build\\src\\util\\x.cpp", u"100%s", u"B"),
            u"100%s\nB\n[vornmod - src\\util\\x.cpp (12)]");
  EXPECT_EQ(format_exception_descr("other", 7, u"x.cpp", u"", u"B"), u"\n[other - x.cpp (7)]");
}

TEST(Description, ShortensOnlyAbsolutePathsWithASourceFolder) {
  const std::pair<const char16_t*, std::u16string_view> cases[] = {
      {u"D:\\work\\proj\\src\\lib\\src\\files", u"src\\lib\\src\\files"},
      {u"/a/SRC/b", u"SRC/b"},
      {u"/src/b", u"src/b"},
      {u" c : /a/ src \\b", u"src \\b"},
      {u"/srcs/my src/x", u"/srcs/my src/x"},
      {u"/home/src", u"/home/src"},
      {u"a/src/x", u"a/src/x"},
      {u"c:a/src/x", u"c:a/src/x"},
      {u"  ", u"  "},
      {u"", u""},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(WString(skip_absolute_path(path)), shown);
  EXPECT_EQ(skip_absolute_path(nullptr), nullptr);
}

TEST(Description, NamesSystemErrors) {
  WString text = u">";
  EXPECT_TRUE(os_detail(0, text));
  EXPECT_TRUE(os_detail(5, text));
  EXPECT_EQ(text, u">5(0x00000005): Access denied");

  text.clear();
  EXPECT_FALSE(os_detail(-2, text));
  EXPECT_EQ(text, u"-2(0xFFFFFFFE)");
}

TEST(Description, OfMisuseNeedsNoProcess) {
  const test::DefaultLocaleOverride english("en_US");
  EXPECT_EQ(IllegalStateException().descr(), u"The operation is not allowed in the current state");
  EXPECT_EQ(UnsupportedOperationException(u"seek").descr(), u"The operation is not supported\nseek");
  EXPECT_EQ(IllegalArgumentException("m", 3, u"a.cpp", nullptr).descr(), u"Illegal argument\n[m - a.cpp (3)]");
  EXPECT_THAT([] { throw_illegal_argument_assertion(34, u"/w/src/f.cpp", u"a && b"); },
              Throws<IllegalArgumentException>(
                  Property(&Exception::descr, u"Illegal argument\na && b\n[vornmod - src/f.cpp (34)]")));
}

TEST(Description, OfAMisuseShowsTheCallersPlace) {
  const test::DefaultLocaleOverride english("en_US");
  const SourcePlace before = std::source_location::current();
  const auto raise = [] { throw_illegal_argument(u"why"); };
  const WString expected =
      format_exception_descr("vornmod", before.line() + 1, before.path().c_str(), u"Illegal argument", u"why");
  EXPECT_THAT(raise, Throws<IllegalArgumentException>(Property(&Exception::descr, expected)));
}

TEST(Description, FromACodeKeepsTheDetailWhenTheCodeHasNoText) {
  const test::DefaultLocaleOverride english("en_US");
  EXPECT_EQ(IOException(IOError::NoSource, u"d").descr(), u"There is no source to read from\nd");
  EXPECT_EQ(IOException(IOError::None, u"d").descr(), u"d");
  EXPECT_EQ(IOException(IOError{7}).descr(), u"");
  EXPECT_EQ(BufferException(BufferError::Underflow).descr(), u"There is not enough data in the buffer");
  EXPECT_EQ(PivotSourceException(PivotSourceError::DataSource).descr(),
            u"The data source of the pivot table has failed");
  EXPECT_EQ(PivotSourceException(PivotSourceError{-1}).descr(), u"");
}

}  // namespace
}  // namespace vorn
