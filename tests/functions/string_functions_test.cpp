/*
 * Calls string functions of the script language by name, a few also by their Russian names, and
 * compares the returned values or error texts. Small helpers build enumeration and array arguments
 * and turn arrays and formatted strings back into plain text that can be compared. Positions in
 * arguments, results and messages count from one, and a result of zero means that nothing was
 * found. Failing calls run inside error_of, which hands back the text of the raised
 * ContextException.
 */
#include <optional>
#include <vector>

#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/value_bases.h>

#include "global_context_fixture.h"
#include "support/raised.h"

namespace vorn {
namespace {

using test::error_of;
using StringFunctionsTest = test::GlobalContextTest;

// These must agree with the numbers of the search direction enumeration, and ForeignDirection
// relies on 2 being neither of them.
constexpr int32_t kFromBegin = 0;
constexpr int32_t kFromEnd = 1;

Value direction(int32_t number) { return enum_value(kSearchDirectionTypeId, number); }

// Each item goes in at the current count, so the array keeps the order of the list, and an empty
// list gives an empty array.
Value array_of(std::vector<Value> items) {
  const InterfacePtr<IValueArray> array = create_value_array();
  for (const Value& item : items) array->insert(array->count(), item);
  return Value(array);
}

std::vector<WString> texts_of(const Value& array) {
  std::vector<WString> texts;
  for (const Value& item : test::items_of(array)) texts.push_back(to_string(item));
  return texts;
}

// One StrFind call and the position it should return. An absent start is passed as an undefined
// value, which leaves the choice to the function.
struct FindCase {
  const char16_t* text;
  const char16_t* searched;
  int32_t direction;
  std::optional<int32_t> start;
  int32_t entry;
  int32_t found;
};

// From the front the second "aa" of "aaaa" is at 3, as the search goes on behind the match at 1;
// from the end the matches are 3, then 1, and a third gives 0. Starting at 4 from the end passes
// over the "bc" at 5 and finds the one at 2. An entry of -1 finds nothing, whereas 0 is refused as
// an error. In an empty text even a start of 7 is accepted.
TEST_F(StringFunctionsTest, StrFindCountsOccurrencesWithoutOverlap) {
  const FindCase kCases[] = {
      {u"abcabc", u"bc", kFromBegin, {}, 1, 2},  {u"abcabc", u"bc", kFromEnd, {}, 1, 5},
      {u"abcabc", u"bc", kFromBegin, {}, 2, 5},  {u"abcabc", u"bc", kFromBegin, {}, 3, 0},
      {u"aaaa", u"aa", kFromBegin, {}, 2, 3},    {u"aaaa", u"aa", kFromEnd, {}, 2, 1},
      {u"aaaa", u"aa", kFromEnd, {}, 3, 0},      {u"abcabc", u"bc", kFromBegin, 3, 1, 5},
      {u"abcabc", u"bc", kFromEnd, 4, 1, 2},     {u"abc", u"", kFromBegin, 3, 1, 1},
      {u"abc", u"", kFromBegin, 3, 2, 3},        {u"", u"x", kFromBegin, 7, 1, 0},
      {u"abcabc", u"bc", kFromBegin, {}, -1, 0}, {u"abc", u"abcd", kFromEnd, {}, 1, 0},
  };
  for (const FindCase& c : kCases) {
    const Value start = c.start ? Value(*c.start) : Value();
    EXPECT_EQ(call(u"StrFind", {c.text, c.searched, direction(c.direction), start, c.entry}), Value(c.found))
        << testing::PrintToString(WString(c.text)) << " " << c.direction << " " << c.entry;
  }
  EXPECT_EQ(call(u"СтрНайти", {u"abcabc", u"bc"}), Value(2));
}

/// A SearchDirection value of no known direction, as a foreign module might make one.
class ForeignDirection final : public Implements<ForeignDirection, ValueImplBase> {
 public:
  // The value reports the genuine type, so it passes as a direction and only the number behind
  // getDataPtr is unknown.
  const GUID& getTypeCLSID() override { return kSearchDirectionTypeId; }
  const void* getDataPtr() override { return &number_; }

 private:
  int32_t number_ = 2;
};

TEST_F(StringFunctionsTest, StrFindOfNoKnownDirectionLeavesTheResult) {
  // The call goes straight to the context with a preset result, since only that shows whether the
  // function left the result untouched.
  Value result(u"kept");
  test::ArgumentList args{u"abc", u"b", Value(make<ForeignDirection>()), Value(), 1};
  EXPECT_TRUE(context().call(context().findMethod(u"StrFind"), &result, args));
  EXPECT_EQ(result, Value(u"kept"));
  // Its arguments are checked all the same.
  test::ArgumentList late{u"abc", u"b", Value(make<ForeignDirection>()), 9, 1};
  // A start of 9 in a text of three units is refused even though the unknown direction means that
  // no search takes place.
  EXPECT_EQ(error_of<ContextException>([&] { context().call(context().findMethod(u"StrFind"), &result, late); }),
            u"Parameter 4 has an invalid value");
}

// For "abc" the starts 0 and 4 are both refused, and a plain number 1 is not taken for a
// direction.
TEST_F(StringFunctionsTest, StrFindRefusesPositionsOutsideTheText) {
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"StrFind", {u"abc", u"b", direction(kFromBegin), 4});
            }),
            u"Parameter 4 has an invalid value");
  EXPECT_TRUE(error_of<ContextException>([&] { call(u"StrFind", {u"abc", u"b", direction(kFromBegin), 0}); }));
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"StrFind", {u"abc", u"b", direction(kFromBegin), 1, 0});
            }),
            u"Parameter 5 has an invalid value");
  EXPECT_TRUE(error_of<ContextException>([&] { call(u"StrFind", {u"abc", u"b", 1}); }));
}

// Parentheses end the number: "%(1)0" with 5 gives "50", while "%10" asks for the tenth argument.
// Leading zeros don't matter, and a doubled percent sign gives a single one.
TEST_F(StringFunctionsTest, StrTemplateSubstitutesNumberedReferences) {
  EXPECT_EQ(call(u"StrTemplate", {u"%1 of %2: 100%%", u"a", u"b"}), Value(u"a of b: 100%"));
  EXPECT_EQ(call(u"StrTemplate", {u"%(1)0", 5}), Value(u"50"));
  EXPECT_EQ(call(u"StrTemplate", {u"%01 (%1)", u"x"}), Value(u"x (x)"));
  EXPECT_EQ(call(u"StrTemplate", {u"%10", 1, 2, 3, 4, 5, 6, 7, 8, 9, u"ten"}), Value(u"ten"));
  EXPECT_EQ(call(u"StrTemplate", {u"plain"}), Value(u"plain"));
}

// The position is where reading stopped making sense. With one argument, "%11" fails at its last
// digit, 3, but "% 1" fails at the percent sign itself, 1.
TEST_F(StringFunctionsTest, StrTemplateNamesWhereAReferenceIsWrong) {
  const WString wrong = u"Invalid parameter reference in the template at position ";
  const struct {
    const char16_t* pattern;
    const char16_t* position;
  } kCases[] = {{u"50%", u"3"}, {u"%11", u"3"}, {u"%0", u"2"}, {u"%()", u"2"}, {u"% 1", u"1"}, {u"a%", u"2"}};
  for (const auto& c : kCases) {
    EXPECT_EQ(error_of<ContextException>([&] {
                call(u"StrTemplate", {c.pattern, 1});
              }),
              wrong + c.position)
        << testing::PrintToString(WString(c.pattern));
  }
  // An argument that no reference can reach is an error as well, not silently dropped.
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"StrTemplate", {u"%1", u"a", u"b"});
            }),
            u"Too many parameters for the template");
}

TEST_F(StringFunctionsTest, StrCompareIgnoresCaseAndFollowsTheLocale) {
  EXPECT_EQ(call(u"StrCompare", {u"abc", u"ABC"}), Value(0));
  EXPECT_EQ(call(u"StrCompare", {u"a", u"b"}), Value(-1));
  EXPECT_EQ(call(u"StrCompare", {u"b", u"A"}), Value(1));
}

TEST_F(StringFunctionsTest, StartsAndEndsCompareUnitsExactly) {
  EXPECT_EQ(call(u"StrStartsWith", {u"abc", u"ab"}), Value(true));
  EXPECT_EQ(call(u"StrStartsWith", {u"abc", u"ABC"}), Value(false));
  EXPECT_EQ(call(u"StrEndsWith", {u"abc", u"bc"}), Value(true));
  EXPECT_EQ(call(u"StrEndsWith", {u"abc", u"abcd"}), Value(false));
  // An empty ending is refused rather than taken to match any text.
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"StrEndsWith", {u"abc", u""});
            }),
            u"Parameter 2 has an invalid value");
}

// The second argument is a set of separators, so ",;" cuts at either character, and an empty set
// leaves the text whole. An empty text is one blank piece, which disappears when blank pieces are
// dropped.
TEST_F(StringFunctionsTest, StrSplitKeepsOrDropsBlankPieces) {
  EXPECT_EQ(texts_of(call(u"StrSplit", {u"a,,b", u","})), (std::vector<WString>{u"a", u"", u"b"}));
  EXPECT_EQ(texts_of(call(u"StrSplit", {u"a,,b", u",", false})), (std::vector<WString>{u"a", u"b"}));
  EXPECT_EQ(texts_of(call(u"StrSplit", {u"a;b,c", u",;"})), (std::vector<WString>{u"a", u"b", u"c"}));
  EXPECT_EQ(texts_of(call(u"StrSplit", {u"", u","})), (std::vector<WString>{u""}));
  EXPECT_TRUE(texts_of(call(u"StrSplit", {u"", u",", false})).empty());
  EXPECT_EQ(texts_of(call(u"StrSplit", {u"a,b", u""})), (std::vector<WString>{u"a,b"}));
}

TEST_F(StringFunctionsTest, StrConcatJoinsTheTextsOfElements) {
  EXPECT_EQ(call(u"StrConcat", {call(u"StrSplit", {u"a,,b", u",", false}), u"-"}), Value(u"a-b"));
  EXPECT_EQ(call(u"StrConcat", {array_of({1, 2, 3}), u"-"}), Value(u"1-2-3"));
  EXPECT_EQ(call(u"StrConcat", {array_of({u"x", u"y"})}), Value(u"xy"));
  EXPECT_EQ(call(u"StrConcat", {array_of({})}), Value(u""));
  EXPECT_EQ(call(u"СтрСоединить", {test::construct(u"FixedArray", {array_of({u"x", 2})}), u", "}), Value(u"x, 2"));
  EXPECT_EQ(error_of<ContextException>([&] { call(u"StrConcat", {u"a,b"}); }), u"Parameter 1 has the wrong type");
}

/// The mark-up of a FormattedString value.
WString markup_of(const Value& value) {
  WString markup;
  // The query result is used at once, so pass only values that provide IFormattedStringValue.
  query<IFormattedStringValue>(value.getIValue())->getText(markup);
  return markup;
}

TEST_F(StringFunctionsTest, StrFindAndHighlightByAppearanceNeedsEveryWord) {
  const Value found = call(u"StrFindAndHighlightByAppearance", {u"a<b abc", u"b\tabc"});
  ASSERT_EQ(found.type().getCLSID(), kFormattedStringTypeId);
  EXPECT_EQ(get_pure_string(markup_of(found)), u"a<b abc");
  // The pure text alone would also match if nothing were highlighted, so the mark-up must differ
  // from the text with its bracket merely doubled.
  EXPECT_NE(markup_of(found), u"a<<b abc");

  // The "b" is there but the "x" is not, and one missing word makes the whole result undefined.
  EXPECT_EQ(call(u"СтрНайтиИВыделитьОформлением", {u"abc", u"b x"}), Value());
  // The words may come as an array, and their order doesn't change the mark-up.
  EXPECT_EQ(markup_of(call(u"StrFindAndHighlightByAppearance", {u"a<b abc", array_of({u"abc", u"b"})})),
            markup_of(found));
  const Value again = call(u"StrFindAndHighlightByAppearance", {found, u"abc"});
  EXPECT_EQ(get_pure_string(markup_of(again)), u"a<b abc");
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"StrFindAndHighlightByAppearance", {5, u"b"});
            }),
            u"Parameter 1 has the wrong type");
  EXPECT_EQ(error_of<ContextException>([&] {
              call(u"StrFindAndHighlightByAppearance", {u"abc", 5});
            }),
            u"Parameter 2 has the wrong type");
}

}  // namespace
}  // namespace vorn
