#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <vorn/text/characters.h>
#include <vorn/text/letter_case.h>
#include <vorn/text/unicode.h>

#include "support/printers.h"

namespace vorn {
namespace {

TEST(Characters, TheFastPathsAgreeWithIcuOnEveryUnit) {
  for (UChar32 code = 0; code <= 0xFFFF; ++code) {
    const auto unit = static_cast<char16_t>(code);
    ASSERT_EQ(to_upper(unit), u_toupper(code)) << code;
    ASSERT_EQ(to_lower(unit), u_tolower(code)) << code;
    ASSERT_EQ(is_space(unit), u_isspace(code) != 0) << code;
    ASSERT_EQ(digit(unit), u_charDigitValue(code)) << code;
    ASSERT_EQ(xdigit(unit), u_digit(code, 16)) << code;
  }
}

TEST(Characters, BytesAboveAsciiHaveNoClassAndNoCase) {
  for (int code = 0x80; code <= 0xFF; ++code) {
    const auto byte = static_cast<char>(code);
    EXPECT_FALSE(is_space(byte) || is_cntrl(byte) || is_alpha(byte) || is_punct(byte) || is_print(byte)) << code;
    EXPECT_TRUE(to_upper(byte) == byte && to_lower(byte) == byte && fold_case(byte) == byte) << code;
  }
}

TEST(Characters, TheRubleSignIsVisible) { EXPECT_TRUE(is_print(u'₽') && is_graph(u'₽')); }

TEST(Characters, AValueWithoutADigitGivesNul) {
  EXPECT_EQ(for_xdigit(9), '9');
  EXPECT_EQ(for_xdigit(11), 'b');
  EXPECT_EQ(for_xdigit(16), '\0');
  EXPECT_EQ(for_digit(10), '\0');
}

TEST(LetterCase, UpperAndLowerKeepTheLength) {
  EXPECT_EQ(to_upper(u"straße, ёж 𐐨"), u"STRAßE, ЁЖ 𐐨");
  EXPECT_EQ(to_lower(u"ЁЖ Z"), u"ёж z");
  EXPECT_EQ(to_upper("caf\xE9"), "CAF\xE9");
}

TEST(LetterCase, FoldingAndTitlingMayLengthen) {
  EXPECT_EQ(fold_case(u"Straße 𐐀"), u"strasse 𐐨");
  EXPECT_EQ(fold_case(WString(600, u'ß')), WString(1200, u's'));
  EXPECT_EQ(fold_case(u""), u"");
  EXPECT_EQ(to_title(u"ﬁRST второе"), u"First Второе");
}

TEST(UnicodeQueries, CarryIcuNumbering) {
  EXPECT_EQ(get_unicode_script_code(u'Ж'), UnicodeScriptCode{USCRIPT_CYRILLIC});
  EXPECT_EQ(get_unicode_script_code(0x110000), UnicodeScriptCode::Invalid);
  EXPECT_EQ(get_unicode_char_direction(0x05D0), UnicodeCharDirection{U_RIGHT_TO_LEFT});
  EXPECT_EQ(get_unicode_block_code(u'Ж'), UnicodeBlockCode{UBLOCK_CYRILLIC});
  EXPECT_EQ(get_unicode_short_script_name(get_unicode_script_code(u'A')), u"Latn");
  EXPECT_EQ(get_unicode_short_script_name(UnicodeScriptCode{9999}), u"");
}

TEST(UnicodeQueries, PaperSizeFollowsTheLocale) {
  uint32_t width = 0;
  uint32_t height = 0;
  ASSERT_TRUE(get_unicode_paper_size(u"en_US", width, height));
  EXPECT_EQ(std::pair(width, height), std::pair(216U, 279U));
  ASSERT_TRUE(get_unicode_paper_size(u"ru_RU", width, height));
  EXPECT_EQ(std::pair(width, height), std::pair(210U, 297U));
}

}  // namespace
}  // namespace vorn
