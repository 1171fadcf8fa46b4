/*
 * Checks the font structure on its own: its stored form in all versions, equality and hash,
 * differences, copying of attributes and conversion to device heights. The mask runs through all
 * of it. For a font based on a style item, it says which attributes the font fixes itself, and the
 * others are neither written nor compared. An absolute font carries all its attributes whatever
 * its mask says. Positive heights are tenths of a point, so 100 is 10 points.
 */
#include <climits>

#include <gtest/gtest.h>

#include <vorn/presentation/font.h>

#include "support/list_storage.h"

namespace vorn {
namespace {

using test::deserialize_from;
using test::on_one_line;
using test::serialized;

// 0x22 is the pitch and family byte, which appears as 34 in the stored texts.
OxLogFont arial(int32_t height, int32_t weight = 400) {
  return OxLogFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0x22, u"Arial");
}

Font read_font(std::u16string_view text, Font font = {}) {
  deserialize_from(text, font);
  return font;
}

// Builds a font on item -3 that fixes just the attributes in the mask; the rest of the given
// structure should have no effect.
Font masked(uint32_t mask, const OxLogFont& lf, int32_t kind = Font::StyleItem) {
  return Font(kind, lf, true, 100, CompositeID(-3), mask);
}

TEST(FontTest, WritesTheCurrentVersion) {
  EXPECT_EQ(on_one_line(serialized(Font())), u"{7,1,0,{0},1,100}");
  EXPECT_EQ(on_one_line(serialized(Font(arial(100), false, 120))),
            u"{7,0,0,100,0,0,0,400,0,0,0,0,0,0,0,34,\"Arial\",0,120}");
  Font item = masked(kFontFaceName | kFontWeight | kFontAngle, arial(0, 700));
  item.logFont.lfEscapement = 900;
  // Only what the mask names is written: the weight 700, the face and the angle 900. The height is
  // left out. An absolute font, as above, writes the whole structure.
  EXPECT_EQ(on_one_line(serialized(item)), u"{7,2,133,{-3},700,\"Arial\",900,1,100}");
}

TEST(FontTest, WhatIsWrittenReadsBackEqual) {
  Font scaled = masked(kFontHeight | kFontItalic | kFontCharSet, arial(-20));
  scaled.logFont.lfItalic = 1;
  scaled.logFont.lfCharSet = 204;
  scaled.applyScale(150);
  const Font fonts[] = {Font(), Font(arial(100, 700), true, 100), scaled, masked(0, OxLogFont(), Font::AutoFont),
                        Font(CompositeID(5, "5f1d2c4e-0a9b-4c3d-8e7f-112233445566"_guid))};
  for (const Font& font : fonts) {
    // Reads into a font that already has other contents, so anything the reader fails to set shows
    // up as a difference.
    const Font read = read_font(serialized(font), Font(arial(50), true, 100));
    EXPECT_EQ(read, font);
    EXPECT_EQ(read.mask, font.mask);
    // Equality of absolute fonts doesn't look at the character set, so a loss there has to be
    // checked separately.
    EXPECT_EQ(read.logFont.lfCharSet, font.logFont.lfCharSet);
  }
  std::string binary = test::write_binary([&](ListOutStream& out) { scaled.serialize(out); });
  Font read;
  test::read_binary(binary, [&](ListInStream& in) { read.deserialize(in); });
  EXPECT_EQ(read, scaled);
}

TEST(FontTest, ReadsOlderVersions) {
  // Old heights are in pixels at 96 per inch with the sign reversed: -16 becomes 16 * 720 / 96 =
  // 120, and the 100 of version 2 becomes -750. The stored width of 7 is dropped. The version 4
  // record keeps its -16.
  const Font v3 = read_font(u"{3,-16,7,0,0,400,0,0,0,0,0,0,0,0,\"Tahoma\",0,9,0,0}");
  EXPECT_EQ(v3.kind, Font::Absolute);
  EXPECT_EQ(v3.logFont.lfHeight, 120);
  EXPECT_EQ(v3.logFont.lfWidth, 0);
  EXPECT_FALSE(v3.flag);
  EXPECT_EQ(v3.logFont.faceName(), u"Tahoma");
  EXPECT_EQ(read_font(u"{4,-16,7,0,0,400,0,0,0,0,0,0,0,0,\"Tahoma\",0,9,0,1}").logFont.lfHeight, -16);

  const Font v2 = read_font(u"{2,100,0,0,0,401,1,0,0,0,0,0,0,0,\"A\",2,7,6}");
  EXPECT_EQ(v2.kind, Font::StyleItem);
  EXPECT_EQ(v2.id, CompositeID(7));
  EXPECT_EQ(v2.mask, 6U);
  // Version 2 and older know only two weights: 401 reads as 700, and the 100 in the version 1
  // record reads as 400.
  EXPECT_EQ(v2.logFont.lfWeight, 700);
  EXPECT_EQ(v2.logFont.lfHeight, -750);

  // Records of versions 0 and 1 end at the face. The kind becomes absolute, but the id and the
  // mask keep what the target held before.
  const Font old(Font::WindowsFont, arial(10), true, 100, CompositeID(3), 0x10);
  const Font v1 = read_font(u"{1,0,0,0,0,100,0,0,0,0,0,0,0,0,\"B\"}", old);
  EXPECT_EQ(v1.kind, Font::Absolute);
  EXPECT_EQ(v1.id, CompositeID(3));
  EXPECT_EQ(v1.mask, 0x10U);
  EXPECT_EQ(v1.logFont.lfWeight, 400);
  EXPECT_EQ(read_font(u"{0,0,0,0,0,100,0,0,0,0,0,0,0,0,\"B\"}", old), v1);

  Font v6 = read_font(u"{6,0,0,10,0,0,0,400,0,0,0,0,0,0,0,0,\"C\",1}", Font(arial(1), true, 77));
  // Version 6 has no scale, so the target's own 77 stays.
  EXPECT_EQ(v6.scale, 77);
}

TEST(FontTest, EqualityLooksAtWhatTheKindUses) {
  Font a(arial(100), true, 100);
  Font b = a;
  b.logFont.lfCharSet = 204;
  b.logFont.lfWidth = 9;
  EXPECT_EQ(a, b);
  b.logFont.setFaceName(u"arial");
  // Faces of fonts are compared with regard to case, unlike those of the bare OxLogFont.
  EXPECT_NE(a, b);

  Font m = masked(kFontWeight, arial(100, 700));
  Font n = masked(kFontWeight, arial(200, 700));
  EXPECT_EQ(m, n);
  n.logFont.lfWeight = 400;
  EXPECT_NE(m, n);
  // The masks themselves must match too, even if the attribute values are equal.
  EXPECT_NE(masked(0, arial(1)), masked(kFontHeight, arial(1)));
  Font autoA = masked(0, arial(1), Font::AutoFont);
  Font autoB = autoA;
  autoB.id = CompositeID(99);
  EXPECT_EQ(autoA, autoB);
  // Equal fonts must have equal hashes, so the id that equality ignores for automatic fonts must
  // stay out of the hash as well.
  EXPECT_EQ(autoA.hash(), autoB.hash());
}

// INT32_MIN has no positive counterpart in 32 bits, so the arithmetic must be unsigned. Doubling
// drops the top bit: 224 * 2 + 1 = 449, times 4 is 1796.
TEST(FontTest, HashIsComputedWithoutOverflow) {
  Font a(arial(INT32_MIN), true, 100);
  a.logFont.lfWeight = 700;
  // |h| = 2^31, b = 0, w100 = 7: x = ((2^31 ^ (7 << 5)) * 2 ^ 1) * 4 = (224 * 2 + 1) * 4
  const uint32_t face = (((((u'A' >> 6) * 5 + (u'r' >> 6)) * 5 + (u'i' >> 6)) * 5 + (u'a' >> 6)) * 5 + (u'l' >> 6));
  // Any ASCII letter shifted right by 6 gives 1, so Arial hashes to 781, as would any other face
  // of five letters.
  EXPECT_EQ(static_cast<uint32_t>(a.hash()), (face << 14) ^ ((224 * 2 + 1) * 4));

  Font m = masked(kFontFaceName | kFontHeight | kFontItalic, arial(-5));
  m.logFont.lfItalic = 1;
  // k = -3, x = ((1 ^ (k << 8)) * 4) ^ (mask * 8) ^ 2, then the height at 14, the italic at 19, the face at 20.
  uint32_t x = ((1 ^ (uint32_t(-3) << 8)) * 4) ^ (0xB * 8) ^ 2;
  x ^= 5U << 14;
  x ^= 1U << 19;
  EXPECT_EQ(static_cast<uint32_t>(m.hash()), (face << 20) ^ x);
  // A face that the mask leaves out is neither compared nor hashed.
  Font unnamed = masked(kFontHeight, arial(-5));
  Font other = unnamed;
  other.logFont.setFaceName(u"Courier");
  EXPECT_EQ(unnamed, other);
  EXPECT_EQ(unnamed.hash(), other.hash());
}

TEST(FontTest, DifferencesCompareFacesUpToTheirEnd) {
  Font a(arial(100), true, 100);
  Font b = a;
  // Sets a longer name first, so that characters left behind the end of the shorter one would be
  // noticed if they were compared.
  b.logFont.setFaceName(u"Arial Narrow");
  b.logFont.setFaceName(u"Arial");
  ASSERT_EQ(a, b);
  EXPECT_EQ(fonts_diff(a, b), 0U);
  b.logFont.lfEscapement = 5;
  b.scale = 90;
  EXPECT_EQ(fonts_diff(a, b), kFontAngle | kFontScale);
  EXPECT_EQ(fonts_diff(a, masked(0, arial(100))), 0x1FFU);
  // The item fixes a height of 100, equal to that of the absolute font, so the height doesn't
  // count. What the item leaves open counts as different.
  EXPECT_EQ(fonts_diff(masked(kFontHeight, arial(100)), a),
            kFontAngle | kFontId |
                (kFontFaceName | kFontWeight | kFontItalic | kFontUnderline | kFontStrikeOut | kFontAngle));
  EXPECT_EQ(fonts_diff(masked(kFontHeight, arial(1)), masked(kFontWeight | kFontHeight, arial(2))),
            kFontWeight | kFontHeight);
  EXPECT_EQ(
      fonts_diff(masked(0, arial(1), Font::AutoFont), Font(Font::AutoFont, arial(2), true, 100, CompositeID(4), 0)),
      0U);
}

TEST(FontTest, CopyAttributesTakesWhatTheSourceCarries) {
  Font target = masked(0, arial(100));
  target.scale = 200;
  Font source = masked(kFontWeight, arial(-30, 700));
  source.scale = 150;
  // Scales multiply instead of replacing each other: 200 * 150 / 100 = 300.
  target.copyAttributes(source, kFontScale);
  EXPECT_EQ(target.scale, 300);
  EXPECT_EQ(target.mask, uint32_t{kFontScale});

  // The source fixes only its weight, so the height that is also asked for stays 100 and its bit
  // isn't set.
  target.copyAttributes(source, kFontWeight | kFontHeight | kFontCharSet);
  EXPECT_EQ(target.logFont.lfWeight, 700);
  EXPECT_EQ(target.logFont.lfHeight, 100);
  EXPECT_EQ(target.mask, kFontScale | kFontWeight);

  Font absolute(arial(-30), true, 150);
  absolute.logFont.lfEscapement = 450;
  // Asking for the id takes over the kind and the id of the source. The scale goes back to 100 and
  // its bit is cleared, though the source has 150.
  target.copyAttributes(absolute, kFontHeight | kFontAngle | kFontId);
  EXPECT_EQ(target.kind, Font::Absolute);
  EXPECT_EQ(target.id, CompositeID());
  EXPECT_EQ(target.logFont.lfHeight, -30);
  EXPECT_EQ(target.logFont.lfEscapement, 450);
  EXPECT_EQ(target.scale, 100);
  EXPECT_EQ(target.mask, kFontWeight | kFontHeight | kFontAngle);
}

TEST(FontTest, DeviceHeights) {
  OxLogFont out;
  abs_font_to_logfont(out, Font(arial(0), true, 100), 96);
  EXPECT_EQ(out.lfHeight, -17);
  EXPECT_EQ(out.lfCharSet, 1);
  // A negative height is scaled by the percentage alone: -20 * 150 / 100 = -30.
  abs_font_to_logfont(out, Font(arial(-20), true, 150), 96);
  EXPECT_EQ(out.lfHeight, -30);
  abs_font_to_logfont(out, Font(arial(100), true, INT32_MAX), 96);
  // The product of scale and resolution wraps to -96 here, which rounds to a height of 0. The
  // divisor is 720 tenths of a point per inch times 100 percent.
  EXPECT_EQ(out.lfHeight, -MulDiv(100, static_cast<int32_t>(uint32_t{INT32_MAX} * 96), 72000));

  OxLogFont stock = arial(12);
  stock.lfCharSet = 0;
  adjust_stock_font(stock,
                    masked(kFontFaceName | kFontAngle, OxLogFont(0, 0, 900, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, u"Tahoma")),
                    192, CompatibilityMode::V8_3_1);
  EXPECT_EQ(stock.faceName(), u"Tahoma");
  EXPECT_EQ(stock.lfEscapement, 0);
  // The stock height is taken for 96 dots per inch: 12 * 192 / 96 = 24, made negative. The angle
  // stays 0 although the mask names it.
  EXPECT_EQ(stock.lfHeight, -24);
  EXPECT_EQ(stock.lfCharSet, 1);
}

TEST(FontTest, FaceNames) {
  OxLogFont lf;
  lf.setFaceName(u"0123456789012345678901234567890123456789");
  // The face holds 32 characters with its terminator, so 31 of the 40 remain.
  EXPECT_EQ(lf.faceName(), u"0123456789012345678901234567890");
  // Comparing the bare structures ignores the case of the face and the character set, 0 against 9.
  EXPECT_TRUE(arial(1) == OxLogFont(1, 0, 0, 0, 400, 0, 0, 0, 9, 0, 0, 0, 0x22, u"ARIAL"));
  // The face must begin with the symbol font's name, in any case; having it further on isn't
  // enough. 2 is the symbol character set.
  for (const auto& [face, symbol] :
       {std::pair{u"Wingdings 2", true}, std::pair{u"WEBDINGS", true}, std::pair{u"MS Wingdings", false}}) {
    OxLogFont in;
    in.setFaceName(face);
    OxLogFont out;
    correctSymbolFont(in, out);
    EXPECT_EQ(out.lfCharSet, symbol ? 2 : 0);
    EXPECT_EQ(out.faceName(), in.faceName());
  }
}

}  // namespace
}  // namespace vorn
