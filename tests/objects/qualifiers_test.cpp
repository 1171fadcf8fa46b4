/*
 * Tests the values that narrow a number, string, binary data or date type. Each is constructed by
 * type name with a list of arguments, and its properties then show what the constructor made of
 * them. Counts out of range are adjusted silently, whereas an argument of the wrong type is
 * refused with its position counted from 1. The helpers at the top wrap enumeration items as
 * script values for both arguments and expected results.
 */
#include <vorn/errors/exceptions.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/objects/qualifiers_values.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumeration.h>

#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

Value sign(AllowedSign item) { return enum_value(kAllowedSignTypeId, item); }
Value length(AllowedLength item) { return enum_value(kAllowedLengthTypeId, item); }
Value fractions(DateFractions item) { return enum_value(kDateFractionsTypeId, item); }

using QualifiersTest = ProcessTest;

TEST_F(QualifiersTest, NumberQualifiersLimitTheirCounts) {
  // Digits are held between 0 and 64 and the fraction between 0 and the digits, so {10, 12} gives
  // 10 and 10, and {-5, 3} gives 0 and 0. Fractional arguments are cut off. 4294967306 is 2^32 +
  // 10, of which only the low 32 bits remain, giving 10.
  const struct {
    std::vector<Value> args;
    int32_t digits;
    int32_t fraction;
  } cases[] = {
      {{10, 2}, 10, 2}, {{10, 12}, 10, 10},   {{100, 70}, 64, 64}, {{0, 5}, 0, 0},
      {{-5, 3}, 0, 0},  {{10.9, 2.7}, 10, 2}, {{}, 0, 0},          {{4294967306.0}, 10, 0},
  };
  for (const auto& [args, digits, fraction] : cases) {
    const Value value = construct(u"NumberQualifiers", ArgumentList(args));
    EXPECT_TRUE(get_property(value, u"Digits").equals(digits)) << testing::PrintToString(args);
    EXPECT_TRUE(get_property(value, u"РазрядностьДробнойЧасти").equals(fraction)) << testing::PrintToString(args);
    // None of the rows passes a sign, so the default has to be Any.
    EXPECT_TRUE(get_property(value, u"AllowedSign").equals(sign(AllowedSign::Any)));
  }
  const Value positive = construct(u"КвалификаторыЧисла", {10, 2, sign(AllowedSign::Nonnegative)});
  EXPECT_TRUE(get_property(positive, u"allowedsign").equals(sign(AllowedSign::Nonnegative)));
  // The Russian and English type names have to build equal values.
  expect_equal_twins(positive, construct(u"NumberQualifiers", {10, 2, sign(AllowedSign::Nonnegative)}));
  EXPECT_FALSE(positive.equals(construct(u"NumberQualifiers", {10, 2})));
  EXPECT_EQ(positive.hashCode(), 10);

  // An enumeration item is accepted only from the right enumeration, not for its number.
  EXPECT_EQ(refusal_of_new(u"NumberQualifiers", {10, 2, length(AllowedLength::Fixed)}),
            u"Parameter 3 has the wrong type");
  EXPECT_EQ(refusal_of_new(u"NumberQualifiers", {Date(2024, 1, 1)}), u"Parameter 1 has the wrong type");
}

TEST_F(QualifiersTest, AnUnlimitedLengthIsAlwaysVariable) {
  // Length 0 means unlimited, so a request for Fixed is turned into Variable. A large length is
  // kept as it is, unlike the digits of a number.
  const struct {
    std::vector<Value> args;
    int32_t length;
    AllowedLength allowed;
  } cases[] = {
      {{0, length(AllowedLength::Fixed)}, 0, AllowedLength::Variable},
      {{10}, 10, AllowedLength::Variable},
      {{10, length(AllowedLength::Fixed)}, 10, AllowedLength::Fixed},
      {{1000000}, 1000000, AllowedLength::Variable},
  };
  // Strings and binary data follow the same rules, so one table serves both.
  for (const std::u16string_view type : {u"StringQualifiers", u"BinaryDataQualifiers"}) {
    for (const auto& [args, size, allowed] : cases) {
      const Value value = construct(type, ArgumentList(args));
      EXPECT_TRUE(get_property(value, u"Length").equals(size)) << testing::PrintToString(args);
      EXPECT_TRUE(get_property(value, u"ДопустимаяДлина").equals(length(allowed))) << testing::PrintToString(args);
    }
    EXPECT_EQ(refusal_of_new(type, {10, sign(AllowedSign::Any)}), u"Parameter 2 has the wrong type");
  }
  // Equal contents are not enough: the two types stay distinct.
  EXPECT_FALSE(construct(u"StringQualifiers", {10}).equals(construct(u"BinaryDataQualifiers", {10})));
  expect_equal_twins(construct(u"StringQualifiers", {10}), construct(u"StringQualifiers", {10}));
}

TEST_F(QualifiersTest, DateQualifiersTakeOnlyDateFractions) {
  // Without an argument both the date and the time are allowed.
  EXPECT_TRUE(get_property(construct(u"DateQualifiers"), u"DateFractions").equals(fractions(DateFractions::DateTime)));
  const Value time = construct(u"КвалификаторыДаты", {fractions(DateFractions::Time)});
  EXPECT_TRUE(get_property(time, u"ЧастиДаты").equals(fractions(DateFractions::Time)));
  EXPECT_EQ(time.hashCode(), 2);
  // A date value is not a choice of date fractions and is refused.
  EXPECT_EQ(refusal_of_new(u"DateQualifiers", {Date(2024, 1, 1)}), u"Parameter 1 has the wrong type");
}

TEST_F(QualifiersTest, PropertiesAreReadOnlyAndDescribed) {
  const Value value = construct(u"NumberQualifiers", {10, 2});
  EXPECT_ANY_THROW(set_property(value, u"Digits", Value(5)));
  EXPECT_FALSE(value.type().isValueMutable());
  EXPECT_EQ(presentation_of(value.type()), u"Number qualifiers");

  const auto binary = query<IContextDefExt>(Type(u"BinaryDataQualifiers").getIType());
  ContextVariantInfo variant;
  // With a null pointer the call returns the number of constructor variants. With a structure it
  // fills in the variant and returns its index, or -1 if there is none.
  EXPECT_EQ(binary->getCtrParamInfos(0, nullptr), 2);
  EXPECT_EQ(binary->getCtrParamInfos(0, &variant), 0);
  EXPECT_EQ(variant.params.size(), 2u);
  // The structure is reused, so the two parameters of the first variant are removed before the
  // second, which has none, is described.
  variant.clear();
  EXPECT_EQ(binary->getCtrParamInfos(1, &variant), 1);
  EXPECT_TRUE(variant.params.empty());
  EXPECT_EQ(binary->getCtrParamInfos(2, &variant), -1);

  const auto number = query<IContextDefExt>(value.type().getIType());
  EXPECT_EQ(number->getCtrParamInfos(0, nullptr), 1);
  variant.clear();
  // Number qualifiers have a single variant and describe it even for index 5, where binary data
  // qualifiers answer -1 past their last.
  EXPECT_EQ(number->getCtrParamInfos(5, &variant), 0);
  ASSERT_EQ(variant.params.size(), 3u);
  EXPECT_EQ(variant.params[1].englishName, u"NumberOfDigitsAfterTheDecimalPoint");
  EXPECT_FALSE(variant.params[1].required);
}

}  // namespace
}  // namespace vorn::test
