/*
 * Tests a period and a beginning date, each holding either fixed dates or a rule such as last
 * month that is worked out from the current time. The record keeps the variant number followed by
 * the raw dates, while properties show the result of the rule, so the tests look at both. A
 * stopped clock makes the results repeatable, and a sink logs the notifications that changes send.
 * Writes come through constructors, properties and fields, and these differ in how they treat a
 * bad value.
 */
#include <functional>
#include <string>

#include <vorn/errors/exceptions.h>
#include <vorn/objects/standard_beginning_date.h>
#include <vorn/objects/standard_period.h>
#include <vorn/objects/value_field_info.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumeration.h>

#include "support/clocks.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

/// Logs 'f' for a notification about the whole value as a field, and 'c' for a plain one.
class Sink final : public ImplementsOwned<Sink, IValueFieldChangeSink, IValueChangeSink> {
 public:
  // Subscribes to the plain notification first and the field one second. The tests still expect
  // "fc", so the order in the log comes from the value and not from the order of subscribing.
  void watch(const Value& value) {
    for (const GUID& iid : {IValueChangeSink::kIid, IValueFieldChangeSink::kIid}) {
      // A failed check leaves only this function, not the calling test.
      ASSERT_NE(advise(value._getIValue(), iid, asUnknown()), 0u);
    }
  }

  // A notification about a single field would show up as '?'; the tests expect a change to be
  // announced for the whole value.
  void fieldChanged(const ValueFieldRecord* field) override { log += *field == kWholeValueField ? 'f' : '?'; }
  void changed() override {
    log += 'c';
    // The letter is logged before the callback runs, so changes made by the callback appear after
    // it.
    if (onChange) onChange();
  }

  std::string log;
  std::function<void()> onChange;
};

// The C++ type of the variant selects the enumeration. Equally numbered items of the two
// enumerations are thus not mixed up.
Value item(StandardPeriodVariant variant) { return enum_value(kStandardPeriodVariantTypeId, variant); }
Value item(StandardBeginningDateVariant variant) { return enum_value(kStandardBeginningDateVariantTypeId, variant); }

// Wraps each argument as a value, so a test can pass dates, items or a wrong type such as true.
Value period(auto... values) { return construct(u"StandardPeriod", {Value(values)...}); }
Value beginning(auto... values) { return construct(u"СтандартнаяДатаНачала", {Value(values)...}); }

bool is_default(const Value& value) { return query<IEmptyCheck>(value.getIValue())->isDefaultValue(); }

class StandardPeriodTest : public ProcessTest {
 protected:
  // Rules in these tests are worked out from noon on 15 May 2024 unless a test moves the clock.
  StoppedClock clock_{Date(2024, 5, 15, 12, 0, 0)};
  // As a member the sink outlives the values created in a test body, which may still refer to it.
  Sink sink_;
};

TEST_F(StandardPeriodTest, AStoredRuleMovesWithTheClockUntilABoundIsSet) {
  // In May the last quarter is January to March.
  Value value = period(item(StandardPeriodVariant::LastQuarter));
  EXPECT_TRUE(get_property(value, u"StartDate").equals(Date(2024, 1, 1)));
  EXPECT_TRUE(get_property(value, u"EndDate").equals(Date(2024, 3, 31, 23, 59, 59)));
  const WString stored = serialized(value);

  // The clock moves between writing and reading. If the record froze the dates, the first quarter
  // would come back; as it keeps the rule, August gives April to June.
  clock_.set(Date(2024, 8, 1));
  read_text(stored, [&](IInPersistenceStorage* storage) { GenericValue::deserialize(storage, value); });
  EXPECT_TRUE(get_property(value, u"ДатаНачала").equals(Date(2024, 4, 1)));
  EXPECT_TRUE(get_property(value, u"ДатаОкончания").equals(Date(2024, 6, 30, 23, 59, 59)));

  sink_.watch(value);
  // Setting one bound ends the rule: the variant becomes Custom, and the other bound keeps the
  // date the rule was showing, 30 June.
  set_property(value, u"StartDate", Date(2024, 5, 2));
  EXPECT_EQ(sink_.log, "fc");
  EXPECT_TRUE(get_property(value, u"Variant").equals(item(StandardPeriodVariant::Custom)));
  EXPECT_EQ(stored_text(value), u"{0,20240502000000,20240630235959}");
}

TEST_F(StandardPeriodTest, AChangeToCustomFixesTheDatesShown) {
  const Value month = period(item(StandardPeriodVariant::LastMonth));
  // Changing to Custom writes the shown dates into the record, here 1 to 30 April.
  set_property(month, u"Variant", item(StandardPeriodVariant::Custom));
  EXPECT_EQ(stored_text(month), u"{0,20240401000000,20240430235959}");

  const Value date = beginning(Date(2001, 2, 3, 4, 5, 6));
  // The value is already custom, so its date stays. The rule set next hides that date but leaves
  // it in the record, as the stored text shows.
  set_property(date, u"Variant", item(StandardBeginningDateVariant::Custom));
  set_property(date, u"Variant", item(StandardBeginningDateVariant::BeginningOfThisMonth));
  EXPECT_EQ(stored_text(date), u"{4,20010203040506}");
  Date view;
  EXPECT_TRUE(date.getDate(view));
  EXPECT_EQ(view, Date(2024, 5, 1));
  EXPECT_FALSE(month.getDate(view));
  // Going back to Custom stores the date the rule shows, 1 May 2024, and the old date from 2001 is
  // lost.
  set_property(date, u"Variant", item(StandardBeginningDateVariant::Custom));
  EXPECT_EQ(stored_text(date), u"{0,20240501000000}");
}

TEST_F(StandardPeriodTest, SettingOneBoundSnapsTheOtherToItsDay) {
  const Value value = period();
  EXPECT_TRUE(is_default(value));
  set_property(value, u"StartDate", Date(2024, 3, 5, 15));
  EXPECT_FALSE(is_default(value));
  // The missing end keeps its empty date and is not moved to the end of a day.
  EXPECT_EQ(stored_text(value), u"{0,20240305150000,00010101000000}");
  // The start loses its 15:00 and becomes midnight, while the end keeps 15:00 in the record.
  // Reading it as a property gives the last second of that day.
  set_property(value, u"EndDate", Date(2024, 3, 10, 15));
  EXPECT_EQ(stored_text(value), u"{0,20240305000000,20240310150000}");
  EXPECT_TRUE(get_property(value, u"EndDate").equals(Date(2024, 3, 10, 23, 59, 59)));
  // Passing both dates to the constructor has to store the same as setting first the start and
  // then the end.
  EXPECT_EQ(stored_text(period(Date(2024, 3, 5, 15), Date(2024, 3, 10, 15))), stored_text(value));
}

TEST_F(StandardPeriodTest, EqualValuesHashAlike) {
  const auto stored = [](const char16_t* text) { return loaded(kStandardPeriodValueClsid, text); };
  const Value custom = stored(u"{0,20240305100000,20240310100000}");
  // A custom period is compared by its days, so different hours do not matter.
  expect_equal_twins(custom, stored(u"{0,20240305110000,20240310120000}"));
  // Under a rule the stored dates are ignored: two values with the same rule are equal whatever
  // dates lie beneath.
  expect_equal_twins(stored(u"{4,20240305100000,20240310100000}"), period(item(StandardPeriodVariant::ThisMonth)));
  EXPECT_FALSE(custom.equals(stored(u"{0,20240305100000,20240311100000}")));
  EXPECT_FALSE(custom.equals(stored(u"{1,20240305100000,20240310100000}")));

  const Value date = beginning(Date(2024, 3, 5, 10));
  // A beginning date is a moment, not a day, so one hour makes a difference.
  EXPECT_FALSE(date.equals(beginning(Date(2024, 3, 5, 11))));
  EXPECT_FALSE(date.equals(Value(Date(2024, 3, 5, 10))));
  EXPECT_FALSE(beginning().equals(period()));
  for (const Value& value : {custom, date}) {
    expect_survives_both_encodings(value);
    // The stored text also shows the hours that equality passes over, so this proves that a copy
    // keeps them.
    EXPECT_EQ(stored_text(copy_of(value)), stored_text(value));
  }
}

TEST_F(StandardPeriodTest, AnUnknownVariantIsKeptAndGivesTheStoredDates) {
  // Variant numbers without an item, even the smallest 32-bit integer, must load without an error.
  for (const char16_t* variant : {u"49", u"-2147483648"}) {
    const Value value = loaded(kStandardPeriodValueClsid, u"{" + WString(variant) + u",20240305100000,20240310100000}");
    EXPECT_TRUE(get_property(value, u"StartDate").equals(Date(2024, 3, 5, 10)));
    // Under Custom this end would read as 23:59:59; an unknown variant gives the stored time
    // unchanged.
    EXPECT_TRUE(get_property(value, u"EndDate").equals(Date(2024, 3, 10, 10)));
  }
  const Value date = loaded(kStandardBeginningDateValueClsid, u"{22,20240305100000}");
  EXPECT_TRUE(get_property(date, u"Date").equals(Date(2024, 3, 5, 10)));
  // The number 22 has no item, so the property and the text are those of undefined, but the number
  // itself is kept and serves as the hash.
  EXPECT_TRUE(is_undefined_value(get_property(date, u"Variant")));
  EXPECT_EQ(to_string(date), to_string(Value()));
  EXPECT_EQ(date.hashCode(), 22);
}

TEST_F(StandardPeriodTest, ShowsItsRuleOrItsDays) {
  const Value rule = period(item(StandardPeriodVariant::LastQuarter));
  EXPECT_EQ(to_string(rule), u"Last quarter");
  useLocale(u"ru_RU");
  EXPECT_EQ(to_string(rule), u"Прошлый квартал");
  EXPECT_EQ(to_string(beginning(item(StandardBeginningDateVariant::BeginningOfNextYear))), u"Начало следующего года");
  EXPECT_EQ(to_string(beginning(Date(2024, 3, 5, 10))), to_string(Value(Date(2024, 3, 5, 10))));
  EXPECT_EQ(to_string(period(Date(2024, 3, 5, 10), Date(2024, 3, 10))), u"05.03.2024 - 10.03.2024");
  // A missing end leaves its side of the dash blank, and a period without dates shows nothing.
  EXPECT_EQ(to_string(period(Date(2024, 3, 5), Date())), u"05.03.2024 - ");
  EXPECT_EQ(to_string(period()), u"");
}

TEST_F(StandardPeriodTest, RefusesValuesOfOtherTypesWithoutAChange) {
  // An item of the beginning date's enumeration, which a period must not take for one of its own
  // variants.
  const Value foreignItem = item(StandardBeginningDateVariant::BeginningOfThisDay);
  EXPECT_THROW(period(foreignItem), CtorException);
  EXPECT_THROW(period(Date(2024, 1, 1)), CtorException);
  EXPECT_THROW(period(Date(2024, 1, 1), true), CtorException);
  EXPECT_THROW(beginning(true), CtorException);
  EXPECT_FALSE(Type(kStandardPeriodTypeId).hasCtor(3));
  EXPECT_FALSE(Type(kStandardBeginningDateTypeId).hasCtor(2));

  const Value value = period();
  sink_.watch(value);
  // A property refuses a wrong type by throwing.
  EXPECT_THROW(set_property(value, u"Variant", foreignItem), ContextException);
  EXPECT_THROW(set_property(value, u"EndDate", true), ContextException);
  const auto fields = query<IValueFieldAccess>(value.getIValue());
  // The field interface ignores the same kind of mistake without an error. In both cases the value
  // stays at its default and no notification is sent.
  fields->setFieldValue(ValueFieldRecord(0), foreignItem);
  fields->setFieldValue(ValueFieldRecord(1), Value(true));
  fields->setFieldValue(kWholeValueField, Value(Date(2024, 1, 1)));
  EXPECT_TRUE(is_default(value));
  EXPECT_EQ(sink_.log, "");

  // A beginning date converts wherever a date is wanted.
  fields->setFieldValue(ValueFieldRecord(2), beginning(foreignItem));
  Value end;
  fields->getFieldValue(ValueFieldRecord(2), end);
  // The rule gives midnight on 15 May, and as the end of a period it is shown as the last second
  // of that day.
  EXPECT_TRUE(end.equals(Date(2024, 5, 15, 23, 59, 59)));
  EXPECT_EQ(sink_.log, "fc");
}

TEST_F(StandardPeriodTest, ASinkMayChangeTheValueAndACopyHasNoSinks) {
  const Value value = beginning();
  sink_.watch(value);
  // This change happens while the first is still being announced.
  sink_.onChange = [&] { set_property(value, u"Date", Date(2020, 1, 1)); };
  set_property(value, u"Date", Date(2010, 1, 1));
  set_property(copy_of(value), u"Date", Date(2030, 1, 1));
  // The outer change logs 'f' and 'c', and the change made inside the callback adds only an 'f'.
  // No second 'c' follows, so the callback does not start itself again. The change to the copy
  // adds nothing.
  EXPECT_EQ(sink_.log, "fcf");
  EXPECT_TRUE(get_property(value, u"Date").equals(Date(2020, 1, 1)));
}

TEST_F(StandardPeriodTest, TypeAndValueDescribeTheFields) {
  EXPECT_EQ(create_standard_period_type_object(kStandardBeginningDateTypeId)->getFieldCount(), 2);
  EXPECT_FALSE(create_standard_period_type_object(kStandardPeriodVariantTypeId));
  // The type object and a value have to give the same description, so both go through the same
  // checks.
  for (const auto& fields :
       {create_standard_period_type_object(kStandardPeriodTypeId), query<IValueFieldInfo>(period().getIValue())}) {
    ValueFieldInfo info;
    // The index after the last field gives the whole-value field, which has no description of its
    // own.
    EXPECT_EQ(fields->getField(3), kWholeValueField);
    EXPECT_FALSE(fields->describeField(kWholeValueField, info));
    EXPECT_FALSE(fields->describeField(ValueFieldRecord(3), info));
    ASSERT_TRUE(fields->describeField(fields->getField(2), info));
    EXPECT_EQ(info.russianName, u"ДатаОкончания");
    EXPECT_EQ(info.description, u"End date");
    // The end is described as a date without time, although the property shows 23:59:59.
    EXPECT_EQ(info.types.getDateQualifiers().fractions(), DateQualifiers::kDate);
    ASSERT_TRUE(fields->describeField(fields->getField(0), info));
    EXPECT_TRUE(info.types == kStandardPeriodVariantTypeId);
  }
}

TEST_F(StandardPeriodTest, OnlyItsOwnPropertiesAreReadableAndWritable) {
  for (const Value& value : {beginning(), period()}) {
    const auto context = query<IContext_>(value.getIValue());
    const int32_t count = context->getNProps();
    // Starts one before the first property and ends one past the last, so that both invalid
    // neighbours are tested.
    for (int32_t prop = -1; prop <= count; ++prop) {
      const bool exists = prop != -1 && prop != count;
      EXPECT_EQ(context->isPropReadable(prop), exists) << prop;
      EXPECT_EQ(context->isPropWritable(prop), exists) << prop;
    }
  }
}

TEST_F(StandardPeriodTest, AValueDescribesTheConstructorsOfItsType) {
  const auto extension = query<IContextDefExt>(copy_of(beginning()).getIValue());
  // As with the qualifiers, a null pointer asks for the number of constructors.
  EXPECT_EQ(extension->getCtrParamInfos(0, nullptr), 3);
  ContextVariantInfo info;
  // The structure is left holding the last variant, 2, and the checks below are about that one.
  for (const int32_t variant : {0, 1, 2}) EXPECT_EQ(extension->getCtrParamInfos(variant, &info), variant);
  ASSERT_EQ(info.params.size(), 2u);
  EXPECT_TRUE(info.params[0].required);
  EXPECT_FALSE(info.params[1].required);
  EXPECT_TRUE(info.params[1].types == kDateTypeId);
  // An index past the last variant is answered with kNoVariant.
  EXPECT_EQ(extension->getCtrParamInfos(3, &info), kNoVariant);
}

}  // namespace
}  // namespace vorn::test
