/*
 * Checks formatted strings in two shapes: an object that holds one text per language with a flag
 * telling whether those texts are mark-up, and the script value that the FormattedString
 * constructor builds. The first tests cover plain text, comparison, conversion and storage of the
 * object. The later ones build values from script arguments and look at the mark-up that results
 * or at which argument is refused. Values need a process, so the last two tests do without one, on
 * a bare thread and outside the fixture.
 */
#include <thread>

#include <gmock/gmock.h>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/url.h>
#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/presentation/script_values.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context.h>
#include <vorn/script/context_info.h>

#include "support/list_storage.h"
#include "support/presentation_values.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"
#include "support/stored_values.h"

namespace vorn::test {
namespace {

constexpr int32_t kWebRed = 119;

FormattedString formatted(std::initializer_list<std::pair<const char16_t*, const char16_t*>> texts,
                          bool isFormatted = true) {
  FormattedString out;
  for (const auto& [language, text] : texts) out.setString(language, text);
  out.setFormatted(isFormatted);
  return out;
}

// Reads the mark-up itself; get_string on the same value gives its plain text, as the constructor
// test shows.
WString text_of(const Value& value) {
  WString markup;
  query_formatted_string_value(value.getIValue())->getText(markup);
  return markup;
}

Font absolute_font(const char16_t* face, int32_t height, int32_t weight) {
  OxLogFont log;
  log.setFaceName(face);
  log.lfHeight = height;
  log.lfWeight = weight;
  return Font(log, false, 100);
}

class FormattedStringTest : public ProcessTest {};

// German is the main language and there is no second one, so a text taken by these settings has to
// be found under de.
class Settings final : public Implements<Settings, ILangSettings> {
 public:
  WString mainLanguage() override { return u"de"; }
  WString secondLanguage() override { return {}; }
  uint32_t scriptVariant() override { return 0; }
  void languages(halvo::Vector<LangDescription>& /*out*/) override {}
};

TEST_F(FormattedStringTest, PlainTextsOfMarkUp) {
  EXPECT_EQ(get_pure_string(u""), u"");
  EXPECT_EQ(get_pure_string(u"x<<y"), u"x<y");
  // The picture becomes a space and the break stays, while the tab and the line separator leave
  // nothing.
  EXPECT_EQ(get_pure_string(u"a<img 1/>b<tab>c\nd<lineseparator>"), u"a bc\nd");
  WString text = u"a<b>c";
  encode_to_formatted_string(text);
  EXPECT_EQ(text, u"a<<b>>c");
  EXPECT_EQ(get_pure_string(text), u"a<b>c");
}

TEST_F(FormattedStringTest, TextsByLanguage) {
  const FormattedString markup = formatted({{u"en", u"a<b>b</>"}});
  EXPECT_EQ(markup.getString(u"EN"), u"a<b>b</>");
  EXPECT_EQ(markup.getString(u"ru"), u"");
  EXPECT_EQ(markup.getPureString(u"en"), u"ab");
  EXPECT_EQ(formatted({{u"en", u"a<b>b</>"}}, false).getPureString(u"en"), u"a<b>b</>");
  EXPECT_EQ(markup.hash(), formatted({{u"en", u"a<b>b</>"}}, false).hash() + 1);
}

TEST_F(FormattedStringTest, TakesTheValueInTheMainLanguage) {
  const auto settings = make<Settings>();
  const FormattedString text(create_formatted_string(u"<b>x</>").get(), settings.get());
  EXPECT_TRUE(text.getFormatted());
  EXPECT_EQ(text.getString(u"de"), u"<b>x</>");
  WString out;
  EXPECT_TRUE(text.getPureString(out, settings.get()));
  EXPECT_EQ(out, u"x");
  EXPECT_TRUE(text.getString(out, settings.get()));
  EXPECT_EQ(out, u"<b>x</>");
}

TEST_F(FormattedStringTest, ComparesFormattedTextsByContent) {
  const LocaleKeySet all;
  EXPECT_TRUE(formatted({{u"en", u"<b>ab</>"}}).compareExt(formatted({{u"en", u"<b>a</><b>b</>"}}), all));
  EXPECT_FALSE(formatted({{u"en", u"ab"}}).compareExt(formatted({{u"en", u"ab"}}, false), all));
  // The letters are the same, but plain data compares equal only to a string whose flag is off.
  EXPECT_FALSE(formatted({{u"en", u"ab"}}).compareExt(formatted({{u"en", u"ab"}}).getData(), all));
  EXPECT_TRUE(formatted({{u"en", u"ab"}}, false).compareExt(formatted({{u"en", u"ab"}}).getData(), all));
  EXPECT_FALSE(formatted({{u"en", u"a"}, {u"ru", u"б"}}).compareExt(formatted({{u"en", u"a"}}), all));
  // Only en is compared, so the extra ru and de texts do not matter.
  const LocaleKeySet english{{u"en"}, true};
  EXPECT_TRUE(formatted({{u"en", u"a"}, {u"ru", u"б"}}).compareExt(formatted({{u"en", u"a"}, {u"de", u"x"}}), english));
  const LocaleKeySet french{{u"fr"}, true};
  // A key that neither side has makes them differ, though their en texts agree.
  EXPECT_FALSE(formatted({{u"en", u"a"}}).compareExt(formatted({{u"en", u"a"}}), french));
  // The set limits the comparison but names no key, so nothing is compared and a passes for b.
  EXPECT_TRUE(formatted({{u"en", u"a"}}).compareExt(formatted({{u"en", u"b"}}), LocaleKeySet{{}, true}));
}

TEST_F(FormattedStringTest, TurnsTextsPlainAndBack) {
  FormattedString text = formatted({{u"en", u"<<x>>"}, {u"ru", u"<b></>"}});
  LocalWString pure;
  pure.setString(u"de", u"keep");
  text.getPureData(pure);
  EXPECT_EQ(pure.getString(u"en"), u"<x>");
  EXPECT_EQ(pure.getString(u"de"), u"keep");
  text.pureData();
  EXPECT_FALSE(text.getFormatted());
  // The ru text was tags only and came out empty, so its entry is gone.
  EXPECT_EQ(text.getData().content().size(), 1u);
  text.encodeData();
  EXPECT_TRUE(text.getFormatted());
  EXPECT_EQ(text.getString(u"en"), u"<<x>>");
  // The flag is already on, so this second call changes nothing; encoding again would double the
  // brackets once more.
  text.encodeData();
  EXPECT_EQ(text.getString(u"en"), u"<<x>>");
  EXPECT_EQ(text.getPureString(u"en"), u"<x>");
}

TEST_F(FormattedStringTest, ListFormReadsBack) {
  const FormattedString text = formatted({{u"en", u"<b>x</>"}});
  FormattedString copy;
  deserialize_from(serialized(text), copy);
  EXPECT_TRUE(copy.compareExt(text, {}));
  FormattedString read;
  // The list has one more member than the reader needs, and the extra text at its end is passed
  // over.
  deserialize_from(uR"({1,{1,1,{"en","<b>x</>"}},1,"later"})", read);
  EXPECT_TRUE(read.getFormatted());
  EXPECT_EQ(read.getString(u"en"), u"<b>x</>");
}

TEST_F(FormattedStringTest, HighlightsWords) {
  WString out;
  // The first flag asks for every word, and two is missing; without it, one word is enough.
  EXPECT_FALSE(highlight_formatted_string(u"one three", {u"one", u"two"}, out, true, true));
  EXPECT_TRUE(highlight_formatted_string(u"one three", {u"one", u"two"}, out, false, true));
  EXPECT_EQ(out, u"<b><colorstyle -46>one</></> three");
  // With the last flag off, one inside someone is no match.
  EXPECT_FALSE(highlight_formatted_string(u"someone", {u"one"}, out, false, false));
}

TEST_F(FormattedStringTest, ConstructsMarkUpFromItsArguments) {
  // The constructor takes either one content followed by attributes such as font, colour and link,
  // or a list of contents that are joined. An empty Value() skips an attribute. A plain string has
  // its brackets doubled on the way into the mark-up.
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"a<b"})), u"a<<b");
  EXPECT_EQ(text_of(construct(u"FormattedString",
                              {u"a<b", Value(), color_value(Color(Color::WebColor, CompositeID(kWebRed)))})),
            u"<color #ff0000>a<<b</>");
  EXPECT_EQ(get_string(construct(u"FormattedString", {u"a<b"})), u"a<b");
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"a", u"b", u"c"})), u"abc");
  // A height of 120 is written as 12 and a weight of 700 as bold, while the heights 8 and -16
  // further on are written as they are.
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"x", font_value(absolute_font(u"Arial", 120, 700))})),
            u"<font Arial><fontsize 12><b>x</></></>");
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"x", font_value(absolute_font(u"", 8, 400))})),
            u"<fontsize 8>x</>");
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"x", font_value(absolute_font(u"", -16, 400))})),
            u"<fontsize -16>x</>");
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"x", font_value(absolute_font(u"a>b", 0, 0))})), u"<font ab>x</>");
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"x", Value(), Value(), Value(), u""})), u"x");
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"x", Value(), Value(), Value(), u"a>b"})), u"<link a%3Eb>x</>");
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"x", Value(), color_value(Color(CompositeID(-46)))})),
            u"<colorstyle -46>x</>");
  // A picture is written by its id alone, whatever its kind, and opens no level.
  const InterfacePtr<IPictureValue> library = create_picture_value();
  OxPicture picture;
  picture.kind = OxPicture::Library;
  picture.id = CompositeID(7);
  library->setPicture(picture);
  const InterfacePtr<IPictureValue> atUrl = create_picture_value();
  picture.kind = OxPicture::AtUrl;
  picture.url = URL(u"http://x/p.png");
  atUrl->setPicture(picture);
  EXPECT_EQ(text_of(construct(u"FormattedString", {Value(query<IValue>(library)), u"x", Value(query<IValue>(atUrl))})),
            u"<img 7/>x<img 7/>");
  EXPECT_EQ(text_of(construct(u"FormattedString", {Value(query<IValue>(library)), Value(), Value(), Value(), u"t"})),
            u"<link t><img 7/></>");
  // The inner value already holds doubled brackets; it is joined as mark-up, so they are not
  // doubled again.
  const Value inner = construct(u"FormattedString", {u"<b>"});
  EXPECT_EQ(text_of(construct(u"FormattedString", {u"a", inner})), u"a<<b>>");
}

TEST_F(FormattedStringTest, ExpandsArrays) {
  const InterfacePtr<IValueArray> array = create_value_array();
  const InterfacePtr<IValueArray> nested = create_value_array();
  nested->insert(0, Value(u"b"));
  array->insert(0, Value(u"a"));
  // The array holds nested itself and no copy, so the later changes to nested are seen through it.
  array->insert(1, Value(nested));
  EXPECT_EQ(text_of(construct(u"FormattedString", {Value(array), u"c"})), u"abc");
  EXPECT_EQ(text_of(construct(u"FormattedString", {Value(create_value_array())})), u"");
  nested->insert(1, Value(5));
  // The 5 lies inside the array, so the refusal names argument 1 and speaks of its value, where a
  // bare 5 is refused for its type.
  EXPECT_EQ(refusal_of_new(u"FormattedString", {u"x", Value(array)}), wrong_ctor_value(1));
  nested->erase(1);
  // Each array now contains the other, and the walk has to end in a refusal and not go on forever.
  nested->insert(1, Value(array));
  EXPECT_EQ(refusal_of_new(u"FormattedString", {u"x", Value(array)}), wrong_ctor_value(1));
  nested->erase(1);  // The cycle would keep both alive.

  // Arrays nest up to the depth of stored values.
  const auto nest = [](int depth) {
    Value value(u"x");
    for (int level = 0; level < depth; ++level) {
      const InterfacePtr<IValueArray> outer = create_value_array();
      outer->insert(0, value);
      value = Value(outer);
    }
    return value;
  };
  // The limit itself is still accepted; one level more is refused.
  EXPECT_EQ(text_of(construct(u"FormattedString", {nest(kMaxStoredValueDepth)})), u"x");
  EXPECT_EQ(refusal_of_new(u"FormattedString", {nest(kMaxStoredValueDepth + 1)}), wrong_ctor_value(0));
}

TEST_F(FormattedStringTest, RefusesWhatIsNoContent) {
  const auto type = create_instance<IType>(kFormattedStringTypeId);
  EXPECT_FALSE(type->hasCtor(0));
  EXPECT_TRUE(type->hasCtor(9));
  Arguments none;
  EXPECT_EQ(error_of<CtorException>([&] { type->ctor(none); }), wrong_ctor_value(0));
  EXPECT_EQ(refusal_of_new(u"FormattedString", {Value(5)}), wrong_ctor_type(0));
  EXPECT_EQ(refusal_of_new(u"FormattedString", {u"a", u"b", Value(5)}), wrong_ctor_type(2));
  // A font in second place selects the form with attributes, which has five parameters, so with
  // six arguments index 4 is named.
  EXPECT_EQ(refusal_of_new(u"FormattedString", {u"a", font_value(Font()), Value(), Value(), Value(), Value()}),
            wrong_ctor_value(4));
  // The content is refused before the count of attributes.
  EXPECT_EQ(refusal_of_new(u"FormattedString", {Value(5), font_value(Font()), Value(), Value(), Value(), Value()}),
            wrong_ctor_type(0));
}

TEST_F(FormattedStringTest, DescribesBothFormsOfTheConstructor) {
  const auto definition = query<IContextDefExt>(create_instance<IType>(kFormattedStringTypeId));
  // Without a place to write to, the number of forms is returned; with one, the index of the form
  // described, or kNoVariant past the last.
  ASSERT_TRUE(definition);
  EXPECT_EQ(definition->getCtrParamInfos(0, nullptr), 2);
  ContextVariantInfo attributes;
  EXPECT_EQ(definition->getCtrParamInfos(0, &attributes), 0);
  ASSERT_EQ(attributes.params.size(), 5u);
  EXPECT_EQ(attributes.params[4].englishName, u"Ref");
  EXPECT_TRUE(attributes.params[0].required);
  EXPECT_FALSE(attributes.params[1].required);
  ContextVariantInfo contents;
  EXPECT_EQ(definition->getCtrParamInfos(1, &contents), 1);
  ASSERT_EQ(contents.params.size(), 1u);
  EXPECT_EQ(contents.params[0].russianName, u"Содержимое1,...,СодержимоеN");
  EXPECT_EQ(definition->getCtrParamInfos(2, &contents), kNoVariant);
}

TEST_F(FormattedStringTest, ValuesCompareByContentAndStoreTheirText) {
  const Value a = construct(u"FormattedString", {u"x"});
  const InterfacePtr<IFormattedStringValue> split = create_formatted_string(u"<b>a</><b>b</>");
  const InterfacePtr<IFormattedStringValue> whole = create_formatted_string(u"<b>ab</>");
  EXPECT_TRUE(Value(split).getIValue()->isEqual(Value(whole).getIValue().get()));
  EXPECT_NE(Value(split).getIValue()->hashCode(), Value(whole).getIValue()->hashCode());
  EXPECT_FALSE(a.getIValue()->isEqual(Value(u"x").getIValue().get()));
  const Value read = stored_and_read(Value(split));
  // Storing keeps the mark-up as written, so the two bold runs are not merged.
  EXPECT_EQ(text_of(read), u"<b>a</><b>b</>");
}

TEST_F(FormattedStringTest, ConstructorRaisesOnAThreadWithoutProcess) {
  const auto type = create_instance<IType>(kFormattedStringTypeId);
  ArgumentList args({u"x"});
  bool raised = false;
  std::thread([&] {
    // Caught within the thread, because an exception that leaves a thread function ends the
    // program. The join comes before raised is read, so the two threads do not race for it.
    try {
      type->ctor(args);
    } catch (const IllegalStateException&) {
      raised = true;
    }
  }).join();
  EXPECT_TRUE(raised);
}

TEST(FormattedStringWithoutProcess, HasNoValues) {
  EXPECT_EQ(create_formatted_string_value(), nullptr);
  EXPECT_EQ(create_formatted_string(u"x"), nullptr);
}

}  // namespace
}  // namespace vorn::test
