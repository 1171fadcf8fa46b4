/*
 * Checks a template that is parsed once with a declared number of parameters and then filled with
 * that many values. Parsing validates the text against the count, and filling compares the number
 * of values with it again. A refused parse leaves the previous template in place, so the tests can
 * go on filling after an error. The fixture gives each test a new template object.
 */
#include <vorn/patterns/string_template.h>
#include <vorn/scom/instances.h>

#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/raised.h"

namespace vorn {
namespace {

using enum StringTemplateError;
using Values = halvo::Vector<WString>;

class StringTemplateTest : public test::ProcessTest {
 protected:
  auto fillError(const Values& values) {
    return test::reason_raised<StringTemplateException>([&] { template_->fill(values); });
  }

  InterfacePtr<IStringTemplate> template_ = create_instance<IStringTemplate>(kStringTemplateClsid);
};

TEST_F(StringTemplateTest, FillsReferences) {
  // Inserted values are not scanned again: in the second row the value %2 comes out literally. A
  // doubled percent gives one percent, so 100%%1 has no reference at all. Parentheses end a number
  // early, making %(1)0 the value 5 followed by 0, and %01 is the same as %1.
  const std::tuple<const char16_t*, Values, const char16_t*> cases[] = {
      {u"Total %1 of %2", {u"5", u"7"}, u"Total 5 of 7"},
      {u"%2%1%2", {u"%2", u"b"}, u"b%2b"},
      {u"100%%1", {}, u"100%1"},
      {u"%(1)0 %01%%", {u"5"}, u"50 5%"},
      {u"(%1)%1(2)", {u"x"}, u"(x)x(2)"},
      {u"%1٣4.", {u"x"}, u"x."},
      {u"", {}, u""},
  };
  for (const auto& [text, values, filled] : cases) {
    template_->parse(text, values.size());
    EXPECT_EQ(template_->fill(values), filled);
  }
}

TEST_F(StringTemplateTest, RefusesAFaultyTextAndKeepsTheTemplate) {
  // Positions are zero-based offsets of the point where reading stopped: 3 is the x in %1%x, and 4
  // is the end of 100%. Count errors name no position. %10 with one parameter asks for a tenth,
  // while %1%1%3 with three never uses the second.
  const std::tuple<const char16_t*, size_t, StringTemplateError, const char16_t*> cases[] = {
      {u"100%", 0, WrongParameter, u"position 4"},       {u"%1%x", 1, WrongParameter, u"position 3"},
      {u"%)", 1, WrongParameter, u"position 1"},         {u"%0 ", 1, WrongParameter, u"position 2"},
      {u"%(0)", 1, WrongParameter, u"position 3"},       {u"%(9", 1, WrongParameter, u"position 3"},
      {u"%((1)", 1, WrongParameter, u"position 2"},      {u"%٣", 3, WrongParameter, u"position 2"},
      {u"%10", 1, NotEnoughParameters, u"template"},     {u"%1%1%3", 3, TooManyParameters, u"template"},
      {u"%1", SIZE_MAX, TooManyParameters, u"template"},
  };
  template_->parse(u"<%1>", 1);
  for (const auto& [text, count, reason, ending] : cases) {
    SCOPED_TRACE(testing::PrintToString(WString(text)));
    const auto error = test::caught<StringTemplateException>([&] { template_->parse(text, count); });
    EXPECT_EQ(error.reason(), reason);
    EXPECT_TRUE(error.descr().ends_with(ending)) << testing::PrintToString(error.descr());
    // Shows after each refusal that the template parsed before the loop is still whole.
    EXPECT_EQ(template_->fill(u"kept"), u"<kept>");
  }
}

TEST_F(StringTemplateTest, WantsOneValueForEachParameter) {
  // A template that was never parsed behaves like an empty text with no parameters.
  EXPECT_EQ(template_->fill(Values()), u"");
  template_->parse(u"%1%2", 2);
  EXPECT_EQ(fillError(Values(1)), NotEnoughParameters);
  EXPECT_EQ(fillError(Values(3)), TooManyParameters);
}

TEST_F(StringTemplateTest, ReasonIsRethrownButNotStored) {
  const StringTemplateException error(TooManyParameters);
  EXPECT_EQ(test::reason_raised<StringTemplateException>([&] { error.object()->rethrow(); }), TooManyParameters);
  // Copying into a plain Exception drops the reason, so equal records prove that it is not
  // written.
  EXPECT_EQ(test::write_text(
                [&](IOutPersistenceStorage* storage) { query<IPersistentObject>(error.object())->write(storage); }),
            test::serialized(Exception(error)));
}

}  // namespace
}  // namespace vorn
