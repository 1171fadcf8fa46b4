#include <vorn/values/typed_value.h>

#include "support/process_test.h"
#include "support/type_patterns.h"

namespace vorn {
namespace {

using test::pattern_of;
using TypedValueTest = test::ProcessTest;

struct Assignment {
  std::u16string_view domain;
  Value given;
  Value held;
};

void expect_assignments(std::initializer_list<Assignment> cases) {
  for (const Assignment& c : cases) {
    TypedValue slot(pattern_of(c.domain));
    slot.assign(c.given);
    EXPECT_TRUE(slot.equals(c.held)) << "case " << &c - cases.begin() << " holds "
                                     << testing::PrintToString(to_string(slot));
  }
}

Numeric number(std::string_view text) { return Numeric::parse(text); }

TEST_F(TypedValueTest, RoundsAndCapsNumbers) {
  constexpr auto kMoney = uR"({"N",5,2,0})";
  expect_assignments({
      {kMoney, number("123.456"), number("123.46")},
      {kMoney, number("1234.5"), number("999.99")},
      {kMoney, number("-1234.5"), number("-999.99")},
      {kMoney, number("999.996"), number("999.99")},
      {kMoney, u"12.345", number("12.35")},
      {uR"({"N",2,0,0})", 100, 99},
      {uR"({"N",2,2,0})", number("0.001"), 0},
      {uR"({"N",2,2,0})", true, number("0.99")},
      {uR"({"N",5,2,1})", -1, 0},
      {uR"({"N",0,0,1})", -3, 0},
      {uR"({"N",0,0,1})", number("3.00001"), number("3.00001")},
  });
  process().setRoundMode(NumericRoundMode::Round15as10);
  expect_assignments({{kMoney, number("12.345"), number("12.34")}});
}

TEST_F(TypedValueTest, ShapesStringsAndDates) {
  const Date moment(2020, 5, 1, 13, 45, 0);
  const Date justAfterMidnight = Date(2020, 5, 1) + DateSpan(5);
  const Date beyond(Date::kMaxTicks + kTicksPerHour);
  expect_assignments({
      {uR"({"S",5,0})", u"ab", u"ab   "},
      {uR"({"S",5,0})", u"abcdefg", u"abcde"},
      {uR"({"S",5,0})", Value(), u"     "},
      {uR"({"S",5,1})", u"ab", u"ab"},
      {uR"({"S",5,1})", Value(), u""},
      {uR"({"D"})", moment, moment},
      {uR"({"D","D"})", moment, Date(2020, 5, 1)},
      {uR"({"D","D"})", u"20200501134500", Date(2020, 5, 1)},
      {uR"({"D","D"})", justAfterMidnight, justAfterMidnight},
      {uR"({"D","D"})", beyond, beyond},
      {uR"({"D","T"})", moment + DateSpan(5), Date(1, 1, 1, 13, 45, 0)},
      {uR"({"D","T"})", Date(5), Date(5)},
      {uR"({"D","T"})", beyond, Date()},
  });
}

TEST_F(TypedValueTest, ConvertsToTheFirstTypeThatServes) {
  const Value null = create_null_value();
  const Value type = Type(TypeCode::Date).getITypeValue();
  expect_assignments({
      {u"", null, null},
      {uR"({"L"},{"B"})", null, null},
      {uR"({"N"},{"S"})", null, Value()},
      {uR"({"N"},{"S"})", true, u"Yes"},
      {uR"({"B"},{"S",2,1})", 123, u"12"},
      {uR"({"B"})", 5, true},
      {uR"({"B"},{"N"},{"D"})", u"20200501", Date(2020, 5, 1)},
      {uR"({"B"},{"N"},{"D"})", u"17", 17},
      {uR"({"B"},{"N"},{"D"})", u"yes", true},
      {uR"({"B"},{"N"},{"D"})", u"?", Value()},
      {uR"({"S",3,1})", Date(2020, 5, 1), u"5/1"},
      {uR"({"N"})", Date(2020, 5, 1), 0},
      {uR"({"T"},{"S"})", type, type},
      {uR"({"S"})", type, u"Date"},
  });
}

TEST_F(TypedValueTest, KeepsTheObjectThatFits) {
  TypedValue slot(pattern_of(uR"({"N",5,2,0},{"S",3,0},{"D","D"})"));
  for (const Value& value : {Value(number("-999.99")), Value(u"abc"), Value(Date(2020, 5, 1))}) {
    slot.assign(value);
    EXPECT_EQ(slot._getIValue(), value._getIValue());
    EXPECT_TRUE(value.equals(slot));
    EXPECT_EQ(slot.hashCode(), value.hashCode());
    EXPECT_EQ(slot.type(), value.type());
  }
  slot.setIValue(nullptr);
  EXPECT_TRUE(is_undefined_value(slot));
}

TEST_F(TypedValueTest, ChangingTheDomainConvertsAndSettingItDrops) {
  TypedValue slot{TypeDomain(kNumberTypeId)};
  slot.assign(123);
  TypedValue copy = slot;
  slot.changeDomain(pattern_of(uR"({"S",2,1})"));
  EXPECT_TRUE(slot.equals(u"12"));
  EXPECT_TRUE(copy.equals(123));

  copy.setDomain(TypeDomain(kNumberTypeId));
  copy.changeDomain(TypeDomain(kStringTypeId));
  EXPECT_TRUE(copy.equals(u"0"));
  copy.setDefaultValue();
  EXPECT_TRUE(Value(copy).equals(u""));
}

TEST_F(TypedValueTest, TwoOpenDomainsMergeIntoAnOpenOne) {
  TypeDomain domain;
  domain.merge(TypeDomain());
  TypedValue slot(domain);
  slot.assign(5);
  EXPECT_TRUE(slot.equals(5));
}

}  // namespace
}  // namespace vorn
