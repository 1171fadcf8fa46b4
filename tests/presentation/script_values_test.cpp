#include <vorn/errors/exceptions.h>
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/style.h>
#include <vorn/script/enumeration.h>

#include "support/enumerations.h"
#include "support/presentation_values.h"
#include "support/raised.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

constexpr int32_t kWebRed = 119;

Color color_of(const Value& value) {
  Color color;
  query<IOxColorValue>(value.getIValue())->getColor(color);
  return color;
}

int32_t number_of(const Value& value) {
  Numeric number;
  EXPECT_TRUE(value.getNumeric(number));
  return static_cast<int32_t>(number);
}

std::vector<int32_t> components(const Value& color) {
  return {number_of(get_property(color, u"R")), number_of(get_property(color, u"G")),
          number_of(get_property(color, u"B"))};
}

using ColorValueTest = ProcessTest;

TEST_F(ColorValueTest, ComponentsWrapToTheirLowByte) {
  const struct {
    std::vector<Value> args;
    std::vector<int32_t> expected;
  } cases[] = {
      {{255, 128, 0}, {255, 128, 0}},      {{256, -1, u"12.9"}, {0, 255, 12}},       {{300, 0, 0}, {44, 0, 0}},
      {{u"abc", u"12", true}, {0, 12, 1}}, {{construct(u"Color"), 0, 0}, {0, 0, 0}},
  };
  for (auto& [args, expected] : cases) {
    const Value color = construct(u"Цвет", ArgumentList(args));
    EXPECT_EQ(components(color), expected);
    EXPECT_EQ(color_of(color).kind, Color::Absolute);
  }
  EXPECT_EQ(color_of(construct(u"Color", {255, 128, 0})).id, CompositeID(0x0080FF));
}

TEST_F(ColorValueTest, WithoutArgumentsIsTheAutomaticColour) {
  const Value automatic = construct(u"Color");
  EXPECT_EQ(components(automatic), (std::vector{-1, -1, -1}));
  EXPECT_TRUE(get_property(automatic, u"Type").equals(enum_value(kColorTypeTypeId, Color::AutoColor)));
  EXPECT_EQ(to_string(automatic), u"Auto");
  EXPECT_EQ(color_of(Value(Type(u"Color").createIValue())), Color());
  EXPECT_FALSE(Type(u"Color").hasCtor(1));
}

TEST_F(ColorValueTest, GetAbsoluteResolvesEveryKind) {
  const Value red = construct(u"Color", {255, 0, 0});
  const Value web = color_value(Color(Color::WebColor, CompositeID(kWebRed)));
  EXPECT_TRUE(call_method(web, u"GetAbsolute").equals(red));
  EXPECT_TRUE(call_method(red, u"ПолучитьАбсолютный").equals(red));
  EXPECT_FALSE(web.equals(red));
  EXPECT_TRUE(get_property(web, u"Type").equals(enum_value(kColorTypeTypeId, Color::WebColor)));
  EXPECT_EQ(components(web), (std::vector{-1, -1, -1}));
  Arguments none;
  EXPECT_TRUE(query<IContext_>(web.getIValue())->call(0, nullptr, none));
}

TEST_F(ColorValueTest, EqualsAndHashesByKindAndId) {
  const Value a = construct(u"Color", {1, 2, 3});
  expect_equal_twins(a, construct(u"Color", {1, 2, 3}));
  EXPECT_EQ(a.hashCode(), 0x030201);
  constexpr GUID kItemGuid = "00000002-0000-0000-0000-000000000001"_guid;
  EXPECT_EQ(color_value(Color(CompositeID(3, kItemGuid))).hashCode(), 3 + 5 * Color::StyleItem + 5 * 2);
  expect_equal_twins(a, copy_of(a));
}

TEST_F(ColorValueTest, StoresTheSecondFormAndReadsTheAutomaticFlagOfTheFirst) {
  for (const Color& color :
       {Color(Color::Absolute, CompositeID(0x0080FF)), Color(Color::WebColor, CompositeID(8)),
        Color(CompositeID(5, "80000000-0000-0000-0000-000000000000"_guid)), Color(Color::AutoColor, CompositeID())}) {
    expect_survives_both_encodings(color_value(color));
  }
  EXPECT_EQ(stored_text(construct(u"Color", {255, 0, 0})), u"2,{3,0,{255}}");
  EXPECT_EQ(color_of(loaded(kOxColorValueClsid, u"1,{1,255},1")), Color(Color::AutoColor, CompositeID()));
  EXPECT_EQ(color_of(loaded(kOxColorValueClsid, u"1,{1,255},0")), Color(Color::Absolute, CompositeID(255)));
}

TEST_F(ColorValueTest, ShowsWhatItStandsFor) {
  const std::pair<Color, const char16_t*> cases[] = {
      {Color(Color::WebColor, CompositeID(kWebRed)), u"Red"},
      {Color(Color::WindowsColor, CompositeID(5)), u"Window background"},
      {Color(CompositeID(-3)), u"Style: Text colour of forms"},
      // A style item that the style lacks shows as magenta.
      {Color(CompositeID(-99)), u"255, 0, 255"},
      {Color(Color::AutoColor, CompositeID()), u"Auto"},
  };
  for (const auto& [color, text] : cases) EXPECT_EQ(to_string(color_value(color)), text);
}

TEST(ColorValueOutsideAProcess, NeedsOneToShowItself) {
  Color color;
  EXPECT_TRUE(raised<IllegalStateException>([&] { color_presentation(nullptr, color); }));
  EXPECT_FALSE(create_ox_color_value());
}

TEST_F(ColorValueTest, CollectionsGiveTheNamedColoursAndFonts) {
  const auto collection = [](const char16_t* name) { return query<IContext_>(Type(name).createIValue()); };
  const auto web = collection(u"WebЦвета");
  ASSERT_EQ(web->getNProps(), 146);
  EXPECT_EQ(color_of(property(*web, 0)), Color(Color::WebColor, CompositeID(143)));
  EXPECT_EQ(color_of(property(*web, web->findProp(u"black"))), Color(Color::WebColor, CompositeID(8)));
  EXPECT_TRUE(
      call_method(property(*web, web->findProp(u"Red")), u"GetAbsolute").equals(construct(u"Color", {255, 0, 0})));

  const auto windows = collection(u"WindowsColors");
  ASSERT_EQ(windows->getNProps(), 30);
  EXPECT_EQ(WString::viewOf(windows->getPropName(25, 0)), u"HotLight");
  EXPECT_EQ(WString::viewOf(windows->getPropName(25, 1)), u"");
  EXPECT_EQ(color_of(property(*windows, 25)), Color(Color::WindowsColor, CompositeID(26)));
  Value untouched = 7;
  EXPECT_FALSE(windows->setPropVal(0, untouched));

  const auto fonts = collection(u"WindowsFonts");
  ASSERT_EQ(fonts->getNProps(), 5);
  Font font;
  query<IOxFontValue>(property(*fonts, 4).getIValue())->getFont(font);
  EXPECT_EQ(font, Font(Font::WindowsFont, Font::SystemFont));
  EXPECT_FALSE(fonts->getPropVal(5, untouched));
  EXPECT_TRUE(untouched.equals(7));
}

using StyleRefValueTest = ProcessTest;

const CompositeID& id_of(const Value& value) { return *query<IOxStyleRefValue>(value.getIValue())->getId(); }

TEST_F(StyleRefValueTest, NewIsTheAutomaticStyleAndTheDefaultNone) {
  const Value automatic = construct(u"Стиль");
  EXPECT_EQ(id_of(automatic), kAutoOxStyleId);
  EXPECT_EQ(id_of(Value(Type(u"Style").createIValue())), kInvalidOxStyleId);
  EXPECT_FALSE(automatic.equals(Value(Type(u"Style").createIValue())));
  EXPECT_FALSE(automatic.equals(construct(u"Color")));
  EXPECT_FALSE(Type(u"Style").hasCtor(1));
  EXPECT_EQ(to_string(automatic), u"Style");
}

TEST_F(StyleRefValueTest, ComparesAndHashesTheId) {
  constexpr GUID kFirst = "00000002-0000-0000-0000-000000000001"_guid;
  constexpr GUID kSecond = "00000002-0000-0000-0000-000000000002"_guid;
  const auto style = [](const CompositeID& id) {
    const InterfacePtr<IOxStyleRefValue> value = create_ox_style_ref_value();
    value->setId(id);
    return Value(value);
  };
  const Value a = style(CompositeID(3, kFirst));
  EXPECT_EQ(a.hashCode(), 13);
  EXPECT_FALSE(a.equals(style(CompositeID(3, kSecond))));
  expect_equal_twins(a, style(CompositeID(3, kFirst)));
  expect_equal_twins(a, copy_of(a));
  expect_survives_both_encodings(a);
  expect_survives_both_encodings(style(CompositeID(7)));
}

TEST_F(StyleRefValueTest, ReadsTheBareCodeOfOlderForms) {
  EXPECT_EQ(stored_text(construct(u"Style")), u"{2,{0}}");
  EXPECT_EQ(id_of(loaded(kOxStyleRefValueClsid, u"{1,7}")), CompositeID(7));
  EXPECT_EQ(id_of(loaded(kOxStyleRefValueClsid, u"{0,7,\"later\"}")), CompositeID(7));
  EXPECT_EQ(id_of(loaded(kOxStyleRefValueClsid, u"{2,{4,80000000-0000-0000-0000-000000000000},5}")),
            CompositeID(4, "80000000-0000-0000-0000-000000000000"_guid));
}

using PresentationValuesTest = ProcessTest;

TEST_F(PresentationValuesTest, FailedAllocationsLeakNothing) {
  const Value single = enum_value("9b9170c8-87a0-4ab9-b17a-2359432d3873"_guid, 1);
  const std::vector<std::pair<const char16_t*, std::vector<Value>>> made = {
      {u"Color", {}},
      {u"Color", {1, 2, 3}},
      {u"Font", {}},
      {u"Font", {u"Arial", 10, true, false, true, false, 90}},
      {u"Border", {single, 2}},
      {u"Style", {}},
  };
  std::vector<WString> records;
  for (const auto& [type, args] : made) records.push_back(serialized(construct(type, ArgumentList(args))));
  expect_no_leak_when_allocations_fail([&] {
    for (const auto& [type, args] : made) construct(type, ArgumentList(args));
    for (const WString& record : records) value_from_record(record);
  });
}

}  // namespace
}  // namespace vorn::test
