/*
 * Checks conversion between UTF-8 and UTF-16, including ill-formed input.
 */
#include <gtest/gtest.h>

#include <tsu/utf8.h>

#include "support/printers.h"

namespace tsu {
namespace {

using namespace std::string_view_literals;

TEST(Utf8, ConvertsSequencesOfEveryLength) {
  constexpr auto kText = u"a\0Ж€😀"sv;
  constexpr auto kBytes = "a\0\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80"sv;
  EXPECT_EQ(to_utf8(kText), kBytes);
  EXPECT_EQ(from_utf8(kBytes), kText);
}

TEST(Utf8, ReplacesWhatIsIllFormed) {
  EXPECT_EQ(to_utf8(u"\xDC00-\xD800"), "\uFFFD-\uFFFD");
  // Two invalid bytes give two marks, the three bytes of an encoded surrogate give three, and a
  // cut-off sequence gives one.
  EXPECT_EQ(from_utf8("\xC0\xAF-\xED\xA0\x80-\xF0\x9F\x98"), u"\uFFFD\uFFFD-\uFFFD\uFFFD\uFFFD-\uFFFD");
}

}  // namespace
}  // namespace tsu
