#include <optional>

#include <vorn/locale/current_formats.h>
#include <vorn/scom/compatibility.h>
#include <vorn/values/type_exception.h>
#include <vorn/values/value.h>

#include "support/allocation_watch.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/waiting.h"

namespace vorn {
namespace {

using ValueTest = test::ProcessTest;

constexpr GUID kUnknownTypeId = "00000001-0000-0000-0000-00000000000a"_guid;

template <class T>
std::optional<T> view(const Value& value, bool (DirectValue::*get)(T&) const, T dirty) {
  if ((value.*get)(dirty)) return dirty;
  EXPECT_EQ(dirty, T()) << "a refused conversion clears its result";
  return std::nullopt;
}

TEST_F(ValueTest, TheCommonestValuesNeverAllocate) {
  const test::AllocationWatch watch;
  for (const Value& value :
       {Value(), Value(create_null_value()), Value(true), Value(false), Value(0), Value(9ULL), Value(Numeric(7)),
        Value(-1), Value(uint8_t{255}), Value(kFirstSmallInteger), Value(Numeric(kLastSmallInteger)), Value(0.0),
        Value(u""), Value(WString()), Value(Date())}) {
    EXPECT_TRUE(Value(value).equals(value));
  }
  EXPECT_EQ(watch.allocations(), 0u);

  for (const Value& value : {Value(kLastSmallInteger + 1), Value(Numeric(kFirstSmallInteger - 1)), Value(1.0),
                             Value(1'000'000'000), Value(Numeric::parse("5.5")), Value(u"a")}) {
    EXPECT_EQ(value.getIValue()->AddRef(), 3u);
    value._getIValue()->Release();
  }
  EXPECT_EQ(watch.balance(), 0);
}

// The shared values of small whole numbers, and the numbers just past them, hold the very number they were made from.
TEST_F(ValueTest, SmallIntegersHoldTheirOwnNumbers) {
  for (int64_t n = kFirstSmallInteger - 2; n <= kLastSmallInteger + 2; ++n) {
    for (const Value& value : {Value(n), Value(Numeric(n))}) {
      Numeric number;
      ASSERT_TRUE(value.getNumeric(number));
      ASSERT_EQ(number, Numeric(n));
    }
  }
  // Other numbers whose one limb is small.
  for (const char* text : {"1000000000", "-1000000000", "0.000000005", "5.5", "-0.5"}) {
    Numeric number;
    ASSERT_TRUE(Value(Numeric::parse(text)).getNumeric(number));
    EXPECT_EQ(number, Numeric::parse(text)) << text;
  }
}

TEST_F(ValueTest, ConvertsBetweenThePrimitiveTypes) {
  struct Case {
    Value value;
    std::optional<bool> boolean;
    std::optional<Numeric> number;
    std::optional<Date> date;
    WString text;
  };
  const Date day(2024, 1, 31);
  useLocale(u"de_DE");
  const Case cases[] = {
      {Value(), {}, {}, {}, u""},
      {create_null_value(), {}, {}, {}, u""},
      {true, true, 1, {}, u"Ja"},
      {-1234.5, true, -1234.5, {}, u"-1.234,5"},
      {0, false, 0, {}, u"0"},
      {day, {}, {}, day, u"31.01.2024 00:00:00"},
      {Type(TypeCode::Date).getITypeValue(), {}, {}, {}, u"Date"},
      {u"", {}, {}, {}, u""},
      {u"nein", false, {}, {}, u"nein"},
      {u" истина ", true, {}, {}, u" истина "},
      {u"FALSE", false, {}, {}, u"FALSE"},
      {u"True x", {}, {}, {}, u"True x"},
      {u"1.234,5", {}, 1234.5, {}, u"1.234,5"},
      {u"12ab", {}, {}, {}, u"12ab"},
      {u"2024", {}, 2024, {}, u"2024"},
      {u"20240131 ", {}, 20240131, day, u"20240131 "},
      {u"31.01.2024 00:00:00", {}, {}, day, u"31.01.2024 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(view(c.value, &Value::getBoolean, true), c.boolean);
    EXPECT_EQ(view(c.value, &Value::getNumeric, Numeric(77)), c.number);
    EXPECT_EQ(view(c.value, &Value::getDate, day), c.date);
    EXPECT_EQ(to_string(c.value), c.text);
  }
}

TEST_F(ValueTest, TextFollowsTheThreadsOwnFormatAndTheCompatibilityVersion) {
  NumericFormat format = current_numeric_format();
  format.setDecimalSeparator(u'=');
  current_thread()->setNumericFormat(format);
  EXPECT_EQ(to_string(Value(1.5)), u"1=5");

  EXPECT_EQ(to_string(Value(true)), u"Yes");
  set_compatibility_version(process(), 1);
  EXPECT_EQ(to_string(Value(true)), u"true");
}

TEST_F(ValueTest, EqualityNeverConvertsAndHashesAreFixed) {
  struct Case {
    Value value;
    int32_t hash;
    bool isDefault;
  };
  const auto cases = [] {
    return std::vector<Case>{
        {Value(), 0x7FFFFFFF, true},
        {proceed_call_unspecified_value(), 0x7FFFFFFF, true},
        {create_null_value(), 0x7FFFFFFE, true},
        {false, 0x7FFFFFFC, false},
        {true, 0x7FFFFFFD, false},
        {0, 0, true},
        {0.5, 0, false},
        {-3.7, -3, false},
        {(1LL << 32) + 5, 5, false},
        {5, 5, false},
        {u"5", '5', false},
        {u" \t", ' ' * 37 + '\t', true},
        {Date(), 0, true},
        {Date(1, 1, 2), 86400, false},
        {Type(TypeCode::Boolean).getITypeValue(), 0x5D4125AD, false},
    };
  };
  const std::vector<Case> these = cases();
  const std::vector<Case> those = cases();
  for (size_t i = 0; i < these.size(); ++i) {
    const Value& value = these[i].value;
    EXPECT_EQ(value.hashCode(), these[i].hash) << i;
    EXPECT_EQ(query<IEmptyCheck>(value.getIValue())->isDefaultValue(), these[i].isDefault) << i;
    EXPECT_EQ(Value(query<ICopyableValue>(value.getIValue())->copy())._getIValue(), value._getIValue()) << i;
    for (size_t j = 0; j < those.size(); ++j) {
      EXPECT_EQ(static_cast<const GenericValue&>(value).equals(those[j].value), i == j) << i << ", " << j;
    }
  }
  EXPECT_TRUE(is_undefined_value(proceed_call_unspecified_value()));
  EXPECT_TRUE(Value(5).equals(5) && Value(u"").equals(u"") && Value(true).equals(true));
  EXPECT_FALSE(Value(u"5").equals(5) || Value().equals(u"") || Value(1).equals(true));
}

TEST_F(ValueTest, HoldersOwnOrBorrowAsTheyPromise) {
  const test::AllocationWatch watch;
  {
    Value lender = 100;
    WeakValue weak(lender._getIValue());
    weak.assign(200);
    const WeakValue copy = weak;
    weak.clear();
    EXPECT_TRUE(copy.equals(200));

    const Value moved = std::move(lender);
    EXPECT_TRUE(moved.equals(100));
    EXPECT_TRUE(is_undefined_value(lender));  // NOLINT(bugprone-use-after-move)

    lender.assign(copy);
    EXPECT_TRUE(Value(lender.detachIValue()).equals(200));
    lender.assign(static_cast<IUnknown*>(&process()));
    EXPECT_TRUE(is_undefined_value(lender));
  }
  EXPECT_EQ(watch.balance(), 0);
}

TEST_F(ValueTest, TypesAreFoundByGuidAndByEitherName) {
  for (const TypeCode code : {TypeCode::Undefined, TypeCode::Null, TypeCode::Boolean, TypeCode::Number,
                              TypeCode::String, TypeCode::Date, TypeCode::Type}) {
    const Type type(code);
    EXPECT_EQ(type.getTypeCode(), code);
    EXPECT_EQ(Type(type.getCLSID()).getIType(), type.getIType());
    EXPECT_EQ(Type(type.getTypeString(kEnglish)), type);
    EXPECT_EQ(Type(type.getTypeString(kRussian)), type);
    EXPECT_EQ(Type(type.getITypeValue()), type);
    EXPECT_EQ(Value(type.createIValue()).type(), type);
  }
  EXPECT_EQ(Type(u"число"), Type(u"Number"));
  const auto error = test::caught<TypeException>([] { Type{u"Nothing"}; });
  EXPECT_EQ(error.descr(), u"Type is not defined 'Nothing'");
}

TEST_F(ValueTest, ThreadsThatAskAtOnceGetOneValueForAType) {
  constexpr int kThreads = 4;
  ITypeValueProvider* provider = type_value_provider();
  std::vector<ITypeValue*> seen[kThreads];
  test::run_concurrently(kThreads, [&](int thread) {
    for (GUID type = kUnknownTypeId; type.Data1 < 200; ++type.Data1) {
      seen[thread].push_back(provider->getTypeValue(type));
    }
  });
  for (const auto& values : seen) EXPECT_EQ(values, seen[0]);
}

TEST_F(ValueTest, TheValueOfAnUnknownTypeShowsAnErrorOrInOldModesRaisesIt) {
  ITypeValueProvider* provider = type_value_provider();
  const Value value = provider->getTypeValue(kUnknownTypeId);
  EXPECT_EQ(provider->getTypeValue(kUnknownTypeId), value._getIValue());
  EXPECT_EQ(to_string(value), u"Type is not defined '00000001-0000-0000-0000-00000000000a'");
  set_compatibility_version(process(), 80310);
  EXPECT_THROW(to_string(value), TypeException);
}

}  // namespace
}  // namespace vorn
