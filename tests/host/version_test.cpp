/*
 * Checks how versions of two to four parts are parsed, built, printed and ordered, then the
 * module's own version and the exit code that threads share. A text or a set of parts that isn't
 * valid gives the empty version instead of an exception, so most refusals are seen as an empty
 * text.
 */
#include <thread>

#include <gtest/gtest.h>

#include <vorn/host/programs/version.h>

#include "support/printers.h"

namespace vorn::test {
namespace {

struct Parsed {
  const char16_t* text;
  const char* shown;  ///< Empty for the empty version.
};

TEST(VersionTest, TextsOfTwoToFourParts) {
  // Parts end at 2147483647, and one more is refused. 4294967297 is 2^32 + 1, which would wrap to
  // 1 in 32 bits and pass as 1.2 if overflow went unnoticed. Spaces are allowed around the text
  // but not within it.
  const Parsed cases[] = {
      {u"2.7", "2.7"},
      {u" \t1.2.3.4 ", "1.2.3.4"},
      {u"0.0.0", "0.0.0"},
      {u"\u0661.\u0662\u0663", "1.23"},  // Arabic-Indic digits
      {u"2147483647.1", "2147483647.1"},
      {u"4294967297.2", ""},
      {u"2147483648.0", ""},
      {u"1", ""},
      {u"1.", ""},
      {u"1.2.", ""},
      {u"1..2", ""},
      {u"1.2.3.4.5", ""},
      {u"1.2x", ""},
      {u"1.2 x", ""},
      {u"-1.2", ""},
      {u"", ""},
  };
  for (const Parsed& each : cases) {
    EXPECT_EQ(utf8(Version(each.text).toString()), each.shown) << utf8(each.text);
    EXPECT_EQ(utf8(Version(WString(each.text)).toString()), each.shown) << utf8(each.text);
  }
  // The cast chooses the pointer constructor, which takes null as no version.
  EXPECT_TRUE(Version(static_cast<const char16_t*>(nullptr)).isEmpty());
  // The whole text counts, not only what stands before a NUL.
  EXPECT_TRUE(Version(WString(u"1.2\0x", 5)).isEmpty());
}

TEST(VersionTest, PartsFillFromTheLeft) {
  const Version two(2, 7);
  EXPECT_EQ(two.build(), -1);
  EXPECT_EQ(two.revision(), -1);
  // The first two parts are required, so a negative one empties the whole version. A negative
  // build just ends it there, and the revision after it is dropped.
  EXPECT_TRUE(Version(1, -5, 3, 4).isEmpty());
  EXPECT_FALSE(Version(1, -5, 3, 4).isFull());
  EXPECT_EQ(Version(1, 2, -1, 7), Version(1, 2));
  EXPECT_TRUE(Version(1, 2, 3, 4).isFull());
  EXPECT_EQ(Version().toString(), u"");

  // The longest text has four parts of 10 digits and 3 dots, 43 characters, so the buffer needs
  // room for 44 with the terminator.
  char16_t buffer[Version::kTextCapacity];
  EXPECT_EQ(WString(Version(2147483647, 2147483647, 2147483647, 2147483647).toString(buffer)),
            u"2147483647.2147483647.2147483647.2147483647");
}

TEST(VersionTest, AnAbsentPartSortsFirst) {
  EXPECT_LT(Version(u"1.2"), Version(u"1.2.0"));
  EXPECT_LT(Version(u"1.2.0"), Version(u"1.2.0.0"));
  EXPECT_GT(Version(u"1.10"), Version(u"1.9"));
  EXPECT_LE(Version(), Version(0, 0));
  EXPECT_NE(Version(u"1.2"), Version(u"1.2.0"));
  EXPECT_GE(Version(u"3.0"), Version(u"2.99.99.99"));
}

TEST(VersionTest, TheModuleHasAFullVersion) {
  const Version own = Version::getCurrentVersion();
  EXPECT_TRUE(own.isFull());
  EXPECT_EQ(own.toString(), get_module_version_string());
  EXPECT_EQ(own, Version(1, 0, 0, 0));
  EXPECT_TRUE(getAppVariant().empty());
  EXPECT_TRUE(getVersionSuffix().empty());
}

TEST(VersionTest, TheExitCodeIsWholeOnEveryThread) {
  EXPECT_EQ(get_exit_code(), 0);
  std::thread writer([] {
    // The factor puts the same number in both 16-bit halves: 3 becomes 0x00030003. A read that
    // mixed halves of two writes would leave a remainder.
    for (int32_t code = 1; code <= 1000; ++code) set_exit_code(code * 0x10001);
  });
  for (int read = 0; read < 1000; ++read) EXPECT_EQ(get_exit_code() % 0x10001, 0);
  writer.join();
  EXPECT_EQ(get_exit_code(), 1000 * 0x10001);
  // The exit code outlives the test, and the check for 0 at the top relies on it being put back.
  set_exit_code(0);
}

}  // namespace
}  // namespace vorn::test
