/*
 * Checks the font value that scripts create with a constructor, read through properties and show
 * as text. Most tests build a value from script arguments, take out the font inside it and look at
 * the kind, the mask and the attributes. The constructor accepts either a face or a base font
 * first, and its result depends on the compatibility version of the presentation service, so the
 * version has to be set before the value is made. Besides its font, a value keeps a mask of
 * differences that is stored and copied with it.
 */
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/script/enumeration.h>

#include "support/presentation_values.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

Font font_of(const Value& value) {
  Font font;
  query<IOxFontValue>(value.getIValue())->getFont(font);
  return font;
}

// This mask belongs to the value and is separate from the font's own mask, which says what the
// font fixes.
uint32_t difference_of(const Value& value) { return query<IOxFontValue>(value.getIValue())->differenceMask(); }

// Leaves the font's own mask empty; the height is in tenths of a point.
Font absolute(const char16_t* face, int32_t height, int32_t weight = 400) {
  OxLogFont log;
  log.setFaceName(face);
  log.lfHeight = height;
  log.lfWeight = weight;
  return Font(log, true, 100);
}

class FontValueTest : public ProcessTest {
 protected:
  // Changes the shared service, so it affects values constructed afterwards and not fonts already
  // taken out.
  void setVersion(int32_t version) { get_system_presentation()->setCompatibilityVersion(version, false); }
};

TEST_F(FontValueTest, WithoutArgumentsIsTheAutomaticFont) {
  const Value font = construct(u"Font");
  EXPECT_EQ(font_of(font).kind, Font::AutoFont);
  EXPECT_TRUE(get_property(font, u"Name").equals(u""));
  // An automatic font has no size of its own and reports -1. Boldness is undefined rather than
  // false, since nothing fixes it.
  EXPECT_TRUE(get_property(font, u"Size").equals(-1));
  EXPECT_TRUE(is_undefined_value(get_property(font, u"Bold")));
  EXPECT_TRUE(get_property(font, u"Scale").equals(100));
  EXPECT_TRUE(get_property(font, u"Type").equals(enum_value(kFontTypeTypeId, Font::AutoFont)));
  EXPECT_EQ(font_of(Value(Type(u"Font").createIValue())), Font());
}

TEST_F(FontValueTest, AFaceMakesAnAbsoluteFont) {
  const Value font = construct(u"Font", {u"Arial", u"10.55", true});
  const Font made = font_of(font);
  EXPECT_EQ(made.kind, Font::Absolute);
  EXPECT_EQ(made.logFont.faceName(), u"Arial");
  // The text is read as a number and cut to tenths: 10.55 gives 105. The Size property cuts again
  // and shows 10.
  EXPECT_EQ(made.logFont.lfHeight, 105);
  EXPECT_EQ(made.mask, kFontFaceName | kFontHeight | kFontWeight);
  EXPECT_EQ(made.scale, 100);
  EXPECT_TRUE(get_property(font, u"Size").equals(10));
  EXPECT_TRUE(get_property(font, u"Жирный").equals(true));
  EXPECT_TRUE(get_property(font, u"Type").equals(enum_value(kFontTypeTypeId, Font::Absolute)));
  EXPECT_TRUE(get_property(construct(u"Font", {u"Arial"}), u"Size").equals(0));

  const WString longFace(40, u'x');
  // A longer face is shortened without an error to the 31 characters that the structure can hold.
  EXPECT_EQ(font_of(construct(u"Font", {longFace})).logFont.faceName(), WString(31, u'x'));
}

// An undefined argument or a text that isn't a number leaves its attribute out of the mask, and
// construction still succeeds.
TEST_F(FontValueTest, ArgumentsThatDontFitAreIgnored) {
  const Font sized = font_of(construct(u"Font", {u"Arial", 10, Value()}));
  EXPECT_EQ(sized.logFont.lfHeight, 100);
  EXPECT_EQ(sized.mask, kFontFaceName | kFontHeight);
  EXPECT_EQ(font_of(construct(u"Font", {u"Arial", u"x"})).mask, kFontFaceName);
}

// A face of blanks counts as no face, so the result refers to style item -31 and fixes only the
// height. With version 80312 it refers to the default GUI font of Windows instead.
TEST_F(FontValueTest, ABlankFaceStandsForTheNormalTextFontInNewerVersions) {
  const Font item = font_of(construct(u"Font", {u" ", 10}));
  EXPECT_EQ(item.kind, Font::StyleItem);
  EXPECT_EQ(item.id, CompositeID(-31));
  EXPECT_EQ(item.logFont.lfHeight, 100);
  EXPECT_EQ(item.mask, kFontHeight);
  setVersion(80312);
  const Font windows = font_of(construct(u"Font", {u"", 10}));
  EXPECT_EQ(windows.kind, Font::WindowsFont);
  EXPECT_EQ(windows.id, CompositeID(Font::DefaultGUIFont));
  EXPECT_EQ(windows.logFont.lfHeight, 100);
}

TEST_F(FontValueTest, ABaseFontKeepsWhatTheArgumentsLeave) {
  const Value windows = font_value(Font(Font::WindowsFont, Font::SystemFont));
  // With a base font in front, the other arguments move along by one: face, size, bold and so on.
  const Font bold = font_of(construct(u"Font", {windows, Value(), Value(), true}));
  EXPECT_EQ(bold.kind, Font::WindowsFont);
  EXPECT_EQ(bold.id, CompositeID(Font::SystemFont));
  EXPECT_EQ(bold.logFont.lfWeight, 700);
  EXPECT_EQ(bold.mask, kFontWeight);
  const Font italic = font_of(construct(u"Font", {windows, u"", Value(), Value(), true, false, true}));
  // An argument given as false still sets its bit, so the underline is fixed as off. The empty
  // face sets none.
  EXPECT_EQ(italic.mask, kFontItalic | kFontUnderline | kFontStrikeOut);
  EXPECT_EQ(italic.logFont.lfUnderline, 0);
  EXPECT_EQ(italic.logFont.lfStrikeOut, 1);
}

TEST_F(FontValueTest, TheScaleDependsOnTheSizeAndTheVersion) {
  const Value f100 = font_value(absolute(u"Arial", 100));
  const Value undefined;
  const auto scaled = [&](std::vector<Value> args) { return font_of(construct(u"Font", ArgumentList(args))); };
  // The scale is the eighth argument after a base font and the seventh after a face.
  const std::vector<Value> scaleOnly{f100, undefined, undefined, undefined, undefined, undefined, undefined, 150};

  const Font product = scaled(scaleOnly);
  EXPECT_EQ(product.scale, 150);
  EXPECT_EQ(product.mask, kFontScale);
  // When a size is given too, the scale is stored in the font but its bit stays out of the mask.
  const Font given = scaled({u"Arial", 12, undefined, undefined, undefined, undefined, 80});
  EXPECT_EQ(given.scale, 80);
  EXPECT_EQ(given.mask, kFontFaceName | kFontHeight);
  // The product wraps at 32 bits.
  std::vector<Value> huge = scaleOnly;
  huge.back() = 30000000;
  // 100 * 30000000 is 3000000000, which wraps to -1294967296; divided by 100, that is -12949672.
  EXPECT_EQ(scaled(huge).scale, static_cast<int32_t>(100U * 30000000U) / 100);

  setVersion(80321);
  const Font older = scaled(scaleOnly);
  EXPECT_EQ(older.logFont.lfHeight, 100);
  // In the older version the height bit is set in place of the scale bit, though the scale itself
  // is still 150.
  EXPECT_EQ(older.mask, kFontHeight);
  EXPECT_EQ(older.scale, 150);
}

TEST_F(FontValueTest, DifferenceMasksAddUpAndDontCountInEquality) {
  const Value font = font_value(absolute(u"Arial", 100));
  // Each call adds its bits to those already there: the height from the first font, the weight
  // from the second. The colour is no font and adds nothing.
  const auto take = [&](const Value& other) {
    query<IOxValueDifference>(font.getIValue())->takeDifference(other.getIValue().get());
  };
  take(font_value(absolute(u"Arial", 120)));
  take(font_value(absolute(u"Arial", 100, 700)));
  take(construct(u"Color"));
  EXPECT_EQ(difference_of(font), kFontHeight | kFontWeight);
  expect_equal_twins(font, font_value(absolute(u"Arial", 100)));
  // Without recorded differences this font would show its face and size; with them the text is
  // empty.
  EXPECT_EQ(to_string(font), u"");
  EXPECT_EQ(difference_of(copy_of(font)), kFontHeight | kFontWeight);
  expect_survives_both_encodings(font);
  EXPECT_EQ(difference_of(stored_and_read(font)), kFontHeight | kFontWeight);
}

TEST_F(FontValueTest, GetAbsoluteResolvesTheFont) {
  const Value resolved = call_method(font_value(Font(Font::WindowsFont, Font::SystemFont)), u"GetAbsolute");
  EXPECT_EQ(font_of(resolved).kind, Font::Absolute);
  EXPECT_EQ(difference_of(resolved), 0U);
}

TEST_F(FontValueTest, ShowsItsAttributes) {
  // Sets the mask bit along with the height, because a font that isn't absolute shows only the
  // attributes it fixes.
  const auto sized = [](Font font) {
    font.mask |= kFontHeight;
    font.logFont.lfHeight = 120;
    return font;
  };
  Font italic = absolute(u"Arial", 100, 700);
  italic.logFont.lfItalic = 1;
  Font scaled = absolute(u"Arial", 12340);
  scaled.scale = 150;
  Font automatic(Font::AutoFont, 0);
  automatic.mask = kFontWeight;
  automatic.logFont.lfWeight = 700;
  // Sizes are cut to whole points and lose their sign: -13 shows as 1. INT32_MIN shows as
  // 214748364, so its absolute value must be taken without overflow. A scale is shown only when it
  // isn't 100, and digits are never grouped.
  const std::pair<Font, const char16_t*> cases[] = {
      {italic, u"Arial, 10, Bold, Italic"},
      {absolute(u"Arial", -13), u"Arial, 1"},
      {absolute(u"Arial", 105), u"Arial, 10"},
      {scaled, u"Arial, 1234, 150%"},
      {automatic, u"Auto, Bold"},
      {Font(Font::AutoFont, 0), u"Auto"},
      {absolute(u"Arial", INT32_MIN), u"Arial, 214748364"},
      {Font(CompositeID(-31)), u"Style: Normal font of text"},
      {sized(Font(CompositeID(-31))), u"Style: Normal font of text, 12"},
      // A style item that isn't found shows only what it fixes.
      {sized(Font(CompositeID(-99))), u", 12"},
      {sized(Font(Font::WindowsFont, Font::ANSIFixedFont)), u"ANSI fixed-pitch font, 12"},
  };
  for (const auto& [font, text] : cases) EXPECT_EQ(to_string(font_value(font)), text);
  EXPECT_EQ(to_string(font_value(Font(Font::WindowsFont, Font::SystemFont))),
            get_system_presentation()->getWindowsFontPresentation(Font::SystemFont));
}

}  // namespace
}  // namespace vorn::test
