/*
 * Builds TypeDescription values through the script constructor and checks what they contain, how
 * they adjust other values, and how they are compared and stored. The helpers pass through the
 * script-facing constructor and methods, so argument parsing is exercised along with the result. A
 * refused constructor argument surfaces as CtorException and a refused method argument as
 * ContextException; both are compared by text, which names the position of the argument. Each test
 * builds its own values.
 */
#include <vorn/errors/exceptions.h>
#include <vorn/objects/qualifiers_values.h>
#include <vorn/objects/type_description.h>

#include "support/raised.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

Value type_value(const char16_t* name) { return Type(name).getITypeValue(); }

Value description(std::vector<Value> args) { return construct(u"TypeDescription", ArgumentList(std::move(args))); }

bool contains(const Value& types, const char16_t* name) {
  return call_method(types, u"ContainsType", {type_value(name)}).equals(true);
}

std::optional<WString> ctor_error(std::vector<Value> args) {
  return error_of<CtorException>([&] { description(std::move(args)); });
}

using TypeDescriptionTest = ProcessTest;

TEST_F(TypeDescriptionTest, NamesAreCutAtCommasAndTrimmed) {
  const Value types = description({u"Number,String"});
  EXPECT_TRUE(contains(types, u"Number"));
  EXPECT_TRUE(contains(types, u"Строка"));
  EXPECT_FALSE(contains(types, u"Date"));
  // Spaces around a name are trimmed and the empty piece between the two commas is skipped, so the
  // order and spelling of the list leave no trace in the value.
  expect_equal_twins(types, description({u" Number ,, String "}));
  // Inside an array, an item that is not a type is passed over: the 5 raises nothing here, while a
  // bare 5 as the second argument is refused further down.
  expect_equal_twins(types, description({array_of({type_value(u"String"), 5, type_value(u"Number")})}));
  // In the order of the type IDs.
  EXPECT_EQ(to_string(types), u"String, Number");
  const std::vector<Value> list = items_of(call_method(types, u"Types"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[1].equals(type_value(u"Number")));

  EXPECT_EQ(ctor_error({u"Number,Foo"}), u"Parameter 1 has an invalid value (Foo)");
  // With a description in first place, the second argument holds types to add and the third types
  // to remove. An undefined second argument is skipped but still counts, so the bad name is
  // reported at position 3.
  EXPECT_EQ(ctor_error({types, Value(), u"Foo"}), u"Parameter 3 has an invalid value (Foo)");
  EXPECT_EQ(ctor_error({types, 5}), u"Parameter 2 has the wrong type");
}

TEST_F(TypeDescriptionTest, QualifiersComeInAnyOrderAndTheLastOfAKindHolds) {
  const Value digits = construct(u"NumberQualifiers", {5, 2});
  // The undefined argument between the qualifiers is ignored. Of the two NumberQualifiers, (9) and
  // then (5, 2), the later one replaces the earlier.
  const Value types =
      description({u"Number,Date", construct(u"DateQualifiers"), Value(), construct(u"NumberQualifiers", {9}), digits});
  EXPECT_TRUE(get_property(types, u"NumberQualifiers").equals(digits));
  EXPECT_EQ(ctor_error({u"Number", 5}), u"Parameter 2 has the wrong type");

  // Qualifiers need no type to go with them: the type list stays empty, yet the pattern keeps 5
  // and 2.
  const Value onlyQualifiers = description({digits});
  EXPECT_TRUE(items_of(call_method(onlyQualifiers, u"Types")).empty());
  EXPECT_EQ(query<ITypeDomainPatternValue>(onlyQualifiers.getIValue())->getPattern().getNumericQualifiers(),
            NumericQualifiers(5, 2));

  const Value first = get_property(types, u"NumberQualifiers");
  expect_equal_twins(first, get_property(types, u"NumberQualifiers"));
  EXPECT_ANY_THROW(set_property(types, u"NumberQualifiers", digits));
}

TEST_F(TypeDescriptionTest, AValueIsAdjustedToTheDescription) {
  const Value number = description({u"Number", construct(u"NumberQualifiers", {5, 2})});
  // Five digits with two after the point leave three before it. 1234.5 does not fit, so the result
  // is the largest number that does, 999.99.
  EXPECT_TRUE(call_method(number, u"AdjustValue", {1234.5}).equals(Numeric::parse(u"999.99")));
  // The third decimal is rounded, not cut: 12.345 gives 12.35.
  EXPECT_TRUE(call_method(number, u"ПривестиЗначение", {12.345}).equals(Numeric::parse(u"12.35")));
  // Without an argument there is an undefined value to adjust, and it becomes the default of the
  // single type, 0 for a number.
  EXPECT_TRUE(call_method(number, u"AdjustValue").equals(0));
  const Value text = description({u"String", construct(u"StringQualifiers", {3})});
  EXPECT_TRUE(call_method(text, u"AdjustValue", {u"abcdef"}).equals(u"abc"));
}

TEST_F(TypeDescriptionTest, ASourceDescriptionGainsAndLosesTypes) {
  const Value digits = construct(u"NumberQualifiers", {5, 2});
  const Value source = description({u"Number,String", digits});
  // Removing String keeps the qualifiers of the source, so Number still has (5, 2) in the result.
  const Value numbers = description({source, Value(), u"String"});
  EXPECT_TRUE(contains(numbers, u"Number"));
  EXPECT_FALSE(contains(numbers, u"String"));
  EXPECT_TRUE(get_property(numbers, u"NumberQualifiers").equals(digits));
  // Removing a type that the source does not have changes nothing.
  expect_equal_twins(source, description({source, Value(), u"Date"}));

  const Value wider = description({source, array_of({type_value(u"Date")})});
  EXPECT_TRUE(contains(wider, u"Date"));
  EXPECT_TRUE(contains(wider, u"String"));
}

TEST_F(TypeDescriptionTest, ContainsTypeTakesOnlyATypeValue) {
  const Value types = description({u"Number"});
  EXPECT_FALSE(contains(types, u"Date"));
  // An undefined argument is an error and not simply a type that is not contained.
  EXPECT_EQ(error_of<ContextException>([&] { call_method(types, u"ContainsType", {Value()}); }),
            u"Parameter 1 has the wrong type");
}

TEST_F(TypeDescriptionTest, IsStoredAsItsPatternAndReadBackEqual) {
  const Value types =
      description({u"Number,String", construct(u"NumberQualifiers", {10, 2}), construct(u"StringQualifiers", {50})});
  expect_survives_both_encodings(types);
  // A description made by its type, without the constructor, also has to survive being written and
  // read.
  expect_survives_both_encodings(Type(kTypeDescriptionTypeId).createIValue());
  EXPECT_EQ(on_one_line(serialized(types)),
            uR"({"#",f5c65050-3bbb-11d5-b988-0050bae0a95d,{"Pattern",{"S",50,1},{"N",10,2,0}}})");
}

TEST_F(TypeDescriptionTest, EqualDescriptionsHashAlikeWhateverTheirPatternNames) {
  // The pattern holds a second ID beside Number. Equality and hash have to ignore it alike, or two
  // equal descriptions would land in different places of a hash table.
  TypeDomainPattern withStranger{kNumberTypeId, "0f9d5a4e-1c2b-4d3e-8f7a-6b5c4d3e2f1a"_guid};
  const Value stranger = create_type_domain_val(withStranger);
  const Value plain = description({u"Number"});
  expect_equal_twins(stranger, plain);
  EXPECT_FALSE(plain.equals(description({u"Number", construct(u"NumberQualifiers", {3})})));
  EXPECT_FALSE(plain.equals(description({u"String"})));
}

}  // namespace
}  // namespace vorn::test
