/*
 * Checks how the presentation service turns texts into colours and colours back into names,
 * descriptions and lists. The parsing tests go through the fixture's helper, which folds a failed
 * parse into one fixed colour; tests that care about the return value or an untouched output call
 * the service directly. The expected results rest on the web and Windows colour tables, on
 * resource texts that follow the locale, and on a fake style where style items matter. Locale and
 * compatibility version are set in the middle of some tests, so the statements there must keep
 * their order.
 */
#include <algorithm>

#include <vorn/presentation/color_tables.h>
#include <vorn/presentation/constants.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/resources/texts.h>

#include "presentation/style_doubles.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

// gtest builds a new fixture object for each test, so the service reference is fetched again every
// time, after the ProcessTest base has been constructed.
class ColorNamesTest : public ProcessTest {
 protected:
  /// The parsed colour, or blue when the text doesn't parse.
  Color parse(const char16_t* text, IOxStyle* style = nullptr) {
    // Colour numbers keep red in the low byte, so 0xFF0000 is blue. Since blue is also the answer
    // for a failed parse, a text that really means blue can't be tested through this helper.
    Color color = absolute_color(0xFF0000);
    return service.parseColor(text, color, style) ? color : absolute_color(0xFF0000);
  }

  ISystemPresentation& service = *get_system_presentation();
};

// The tables are checked by count, by their first and last rows and by their ids. The old table is
// indexed by id minus one: index 118 holds the red that web(119) stands for.
TEST_F(ColorNamesTest, TablesHoldEveryColourOnceInBothOrders) {
  ASSERT_EQ(kWinColorsCount, 30u);
  ASSERT_EQ(kWebColorsCount, 146u);
  EXPECT_EQ(kWebColors.front().names.english, std::u16string_view(u"White"));
  EXPECT_EQ(kWebColors.back().names.english, std::u16string_view(u"Maroon"));
  std::vector<int32_t> ids;
  for (const WebColor& row : kWebColors) ids.push_back(row.id);
  std::ranges::sort(ids);
  // After sorting, the ids must run from 1 to 146 without a gap. A duplicate shows up as a shift:
  // with two rows of id 5, ids[5] would be 5 instead of 6.
  for (size_t at = 0; at < ids.size(); ++at) ASSERT_EQ(ids[at], static_cast<int32_t>(at + 1));
  EXPECT_EQ(kWebColorsOld[118].rgb, 0x0000FFu);
  EXPECT_EQ(kPropWebColorOliveRab.english, std::u16string_view(u"Olivedrab"));
  EXPECT_EQ(kPropWinColorHotLight.russian, std::u16string_view(u""));
}

TEST_F(ColorNamesTest, ParsesNamesTextsAndNumbers) {
  // Names match in both languages and in any letter case. In number lists, empty pieces are
  // skipped, trailing letters after digits are dropped and only the low byte counts: 300 becomes
  // 44 and -1 becomes 255. Hex texts need exactly six digits, but full-width letters and
  // Arabic-Indic digits count as digits, so the digits 1 to 6 give the bytes 12, 34, 56 and the
  // number 0x563412. The cases that expect 0xFF0000 are the ones that must fail.
  const struct {
    const char16_t* text;
    Color color;
  } cases[] = {
      {u"Red", web(119)},
      {u"red", web(119)},
      {u"Красный", web(119)},
      {u"КРАСНЫЙ", web(119)},
      {u"Dark slate gray", web(37)},
      {u"HotLight", windows(26)},
      {u"Highlight", windows(13)},
      {u"aCTIVEbORDER", windows(10)},
      {u"Active border", windows(10)},
      {u"MiddleGradientInactiveCaption", windows(-2)},
      {u"#ff0000", absolute_color(0x0000FF)},
      {u"#FF0000", absolute_color(0x0000FF)},
      {u"#\uFF41\uFF22\uFF43\uFF24\uFF45\uFF26", absolute_color(0xEFCDAB)},
      {u"#\u0661\u0662\u0663\u0664\u0665\u0666", absolute_color(0x563412)},
      {u"255, 0, 0", absolute_color(0x0000FF)},
      {u"255 0 0", absolute_color(0x0000FF)},
      {u"255,0,0", absolute_color(0x0000FF)},
      {u" 1,,2 , 3 ", absolute_color(0x030201)},
      {u"300, 0, 0", absolute_color(44)},
      {u"-1, 0, 0", absolute_color(255)},
      {u"1x, 2, 3", absolute_color(0x030201)},
      {u"1.5, 2, 3", absolute_color(0xFF0000)},
      {u"1, 2", absolute_color(0xFF0000)},
      {u"x, 2, 3", absolute_color(0xFF0000)},
      {u"#ff000", absolute_color(0xFF0000)},
      {u"#gg0000", absolute_color(0xFF0000)},
      {u"#ff00000", absolute_color(0xFF0000)},
      {u"", absolute_color(0xFF0000)},
      {u"Rouge", absolute_color(0xFF0000)},
  };
  // The text is copied into a u16string so that a failure prints its characters and shows which
  // row broke.
  for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.color) << testing::PrintToString(std::u16string(c.text));
}

// Names in the tables work under any locale, but the longer display texts come from the resources
// of the current one. The same English text therefore fails under ru_RU and parses again once
// en_US is back.
TEST_F(ColorNamesTest, ParsesTheTextsOfTheResourceLocale) {
  useLocale(u"ru_RU");
  EXPECT_EQ(parse(u"Темно-грифельно-серый"), web(37));
  EXPECT_EQ(parse(u"Граница активного окна"), windows(10));
  EXPECT_EQ(parse(u"Dark slate gray"), absolute_color(0xFF0000));
  useLocale(u"en_US");
  EXPECT_EQ(parse(u"Dark slate gray"), web(37));
}

// Asking for one kind must not fall through to another: Red is a web name, so it fails as a
// Windows colour and as an absolute one.
TEST_F(ColorNamesTest, EachKindParsesOnlyItsOwnForm) {
  Color color;
  EXPECT_FALSE(service.parseColorOfKind(u"Red", Color::WindowsColor, color, nullptr));
  EXPECT_TRUE(service.parseColorOfKind(u"Red", Color::WebColor, color, nullptr));
  EXPECT_EQ(color, web(119));
  EXPECT_FALSE(service.parseColorOfKind(u"Red", Color::Absolute, color, nullptr));
  EXPECT_TRUE(service.parseColorOfKind(u"1 2 3", Color::Absolute, color, nullptr));
  EXPECT_EQ(color, absolute_color(0x030201));
  EXPECT_TRUE(service.parseColorOfKind(u"Desktop", Color::WindowsColor, color, nullptr));
  EXPECT_EQ(color, windows(1));
  EXPECT_FALSE(service.parseColorOfKind(u"Desktop", Color::AutoColor, color, nullptr));
  EXPECT_FALSE(service.parseColorOfKind(u"", Color::Absolute, color, nullptr));
  // Two failed calls came after Desktop was parsed, and the colour is still windows(1): a failure
  // leaves the output as it was.
  EXPECT_EQ(color, windows(1));
}

// The tables are searched before the style. The item named Red is therefore hidden behind web(119)
// under its English name, yet can still be reached by its Russian name, which no table row has.
TEST_F(ColorNamesTest, ParsesStyleColourItemsAfterTheTablesAndLeavesOtherItemsAlone) {
  const CompositeID formBack(-1);
  const CompositeID textFont(-20);
  const CompositeID red(7, "4d6f6c0a-1f6e-4a55-9d55-8a8b9c1c2d3e"_guid);
  const auto style = make<FakeStyle>();
  style->description = make<FakeDescription>(std::vector<OxStyleItem>{
      item(formBack, u"FormBackColor", u"ЦветФонаФормы", kColorStyleEntry),
      item(textFont, u"TextFont", u"ШрифтТекста", kFontStyleEntry),
      item(red, u"Red", u"Алый", kColorStyleEntry),
  });
  EXPECT_EQ(parse(u"formbackcolor", style.get()), Color(formBack));
  EXPECT_EQ(parse(u"ЦветФонаФормы", style.get()), Color(formBack));
  EXPECT_EQ(parse(u"Red", style.get()), web(119));
  EXPECT_EQ(parse(u"Алый", style.get()), Color(red));

  // Red is used as the starting value and the service is called directly, because the helper would
  // replace whatever a failed call left in the output.
  Color color = absolute_color(0x0000FF);
  EXPECT_FALSE(service.parseColor(u"TextFont", color, style.get()));
  EXPECT_FALSE(service.parseColorOfKind(u"TextFont", Color::StyleItem, color, style.get()));
  EXPECT_EQ(color, absolute_color(0x0000FF));
}

// One description object is reused for all the calls, so a field that a call forgot to overwrite
// would still hold the previous colour's text. That is why empty names are checked as well as
// filled ones.
TEST_F(ColorNamesTest, DescribesEveryKind) {
  ColorDescription description;
  service.describeColor(absolute_color(0x0000FF), description, nullptr);
  EXPECT_EQ(description.names[0], u"");
  EXPECT_EQ(description.presentation, u"255, 0, 0");
  EXPECT_EQ(description.color, absolute_color(0x0000FF));

  service.describeColor(web(119), description, nullptr);
  EXPECT_EQ(description.names[0], u"Red");
  EXPECT_EQ(description.names[1], u"Красный");
  EXPECT_EQ(description.presentation, load_own_wstring("IDS_WEB_COLOR_RED"));

  service.describeColor(windows(26), description, nullptr);
  EXPECT_EQ(description.names[0], u"HotLight");
  // The call before this one left a Russian name here; HotLight has none, so it must have been
  // cleared.
  EXPECT_EQ(description.names[1], u"");

  // 147 is one past the last web number. The name shown is HotLight, as for windows(26), while the
  // colour in the description stays the one passed in.
  service.describeColor(web(147), description, nullptr);
  EXPECT_EQ(description.names[0], u"HotLight");
  EXPECT_EQ(description.color, web(147));

  service.describeColor(Color(Color::AutoColor, CompositeID()), description, nullptr);
  EXPECT_EQ(description.names[0], u"AutoColor");
  EXPECT_EQ(description.names[1], u"АвтоЦвет");
  EXPECT_EQ(description.presentation, u"Auto");

  const auto style = make<FakeStyle>();
  const CompositeID custom(3, "a1d0c3e2-0000-4000-8000-000000000001"_guid);
  const CompositeID font(-20);
  style->description = make<FakeDescription>(
      std::vector<OxStyleItem>{item(custom, u"Ink", u"Чернила", 0), item(font, u"TextFont", u"ШрифтТекста", 1)});
  service.describeColor(Color(custom), description, style.get());
  EXPECT_EQ(description.names[1], u"Чернила");
  EXPECT_EQ(description.presentation, u"Ink");
  // An item of another kind is no colour: nothing of it is shown.
  service.describeColor(Color(font), description, style.get());
  EXPECT_EQ(description.names[0], u"");
  EXPECT_EQ(description.presentation, u"");
  EXPECT_EQ(description.color, Color(font));
}

// The low byte comes first, so 0x0A0B0C is shown as 12, 11, 10 in Arabic-Indic digits, with a
// plain comma and space between the parts.
TEST_F(ColorNamesTest, AbsolutePresentationUsesTheLocalesDigitsWithoutGroupingOrSigns) {
  useLocale(u"ar_EG");
  ColorDescription description;
  service.describeColor(absolute_color(0x0A0B0C), description, nullptr);
  EXPECT_EQ(description.presentation, u"\u0661\u0662, \u0661\u0661, \u0661\u0660");
}

TEST_F(ColorNamesTest, NamesWindowsAndWebColoursInBothLanguages) {
  WString name;
  EXPECT_TRUE(service.getColorName(web(119), 0, name, nullptr));
  EXPECT_EQ(name, u"Red");
  // True means that the colour has a row, not that the name has text: HotLight succeeds with an
  // empty Russian name. Number 25 has no row, so it fails below, as do absolute and automatic
  // colours and an unknown style item.
  EXPECT_TRUE(service.getColorName(windows(26), 1, name, nullptr));
  EXPECT_EQ(name, u"");
  EXPECT_TRUE(service.getColorName(windows(13), 1, name, nullptr));
  EXPECT_EQ(name, u"Подсвеченный");
  EXPECT_FALSE(service.getColorName(windows(25), 0, name, nullptr));
  EXPECT_FALSE(service.getColorName(absolute_color(0), 0, name, nullptr));
  EXPECT_FALSE(service.getColorName(Color(Color::AutoColor, CompositeID()), 0, name, nullptr));
  EXPECT_FALSE(service.getColorName(Color(CompositeID(-999)), 0, name, nullptr));
}

// The first argument picks the set of colours. Entries carry a colour and a display text but no
// names, and the order of the web colours depends on the compatibility version: White, number 143,
// leads by default, number 1 in the old mode.
TEST_F(ColorNamesTest, ListsWebColoursByAppearanceExceptInTheOldestModes) {
  halvo::Vector<ColorDescription> colors;
  service.getColorList(0, colors);
  ASSERT_EQ(colors.size(), 146u);
  EXPECT_EQ(colors.front().color, web(143));
  EXPECT_EQ(colors.front().presentation, load_own_wstring("IDS_WEB_COLOR_WHITE"));
  EXPECT_EQ(colors.front().names[0], u"");

  service.setCompatibilityVersion(1, false);
  colors.clear();
  service.getColorList(0, colors);
  EXPECT_EQ(colors.front().color, web(1));

  // The list isn't cleared before this call. The 146 web colours stay in front and the 30 Windows
  // colours follow, 176 in all, which makes index 146 the first Windows colour.
  service.getColorList(1, colors);
  ASSERT_EQ(colors.size(), 176u);
  EXPECT_EQ(colors[146].color, windows(0));
  EXPECT_EQ(colors.back().color, windows(-2));

  colors.clear();
  service.getColorList(2, colors);
  ASSERT_EQ(colors.size(), 40u);
  EXPECT_EQ(colors.front().color, absolute_color(0));
  EXPECT_EQ(colors.back().color, absolute_color(0xFFFFFF));
  EXPECT_EQ(colors.back().presentation, u"");
  // The list still holds the 40 entries of the call before, and its size must not change.
  service.getColorList(3, colors);
  EXPECT_EQ(colors.size(), 40u);
}

TEST_F(ColorNamesTest, WebNumbersAndHexTexts) {
  // Starts at 1, a value that none of the expected results has, so a call that returned true
  // without writing would be noticed.
  COLORREF rgb = 1;
  EXPECT_TRUE(service.getWebColorRGB(119, rgb));
  EXPECT_EQ(rgb, 0x0000FFu);
  EXPECT_TRUE(service.getWebColorRGB(65, rgb));
  EXPECT_EQ(rgb, 0xF0CAA6u);
  EXPECT_FALSE(service.getWebColorRGB(0, rgb));
  EXPECT_FALSE(service.getWebColorRGB(147, rgb));
  // Numbers 0 and 147 lie just outside the valid range of 1 to 146, and neither call may touch the
  // result of the last good one.
  EXPECT_EQ(rgb, 0xF0CAA6u);

  const uint8_t bytes[] = {0x40, 0x80, 0xFF};
  EXPECT_EQ(service.formatRGB(bytes), u"#4080ff");
}

// Catches texts shared by two colours: the parser can return only one of them, so the other row
// would fail. A new colour or a changed translation must keep its texts distinct across both
// tables.
TEST_F(ColorNamesTest, EveryNameAndTextParsesToItsOwnColour) {
  for (const char16_t* locale : {u"en_US", u"ru_RU"}) {
    useLocale(locale);
    for (const WebColor& row : kWebColors) {
      // The two names are the same on each pass over the locales; only the resource text changes
      // with them.
      for (const WString& text : {WString(row.names.english), WString(row.names.russian), load_own_wstring(row.key)}) {
        ASSERT_EQ(parse(text.c_str()), web(row.id)) << row.key;
      }
    }
    for (const WinColor& row : kWinColors) {
      for (const WString& text : {WString(row.names.english), WString(row.names.russian), load_own_wstring(row.key)}) {
        // HotLight has no Russian name.
        if (text.empty()) continue;
        ASSERT_EQ(parse(text.c_str()), windows(row.index)) << row.key;
      }
    }
  }
}

}  // namespace
}  // namespace vorn::test
