/*
 * Checks the script values that wrap borders and lines: their constructors, properties, equality,
 * hashing, storage and difference masks. A constructor takes a type value, finds the registered
 * class that owns that value type, and lets the class limit the width and, for lines, the gap.
 * Border classes are present from the start, whereas a line class must be registered before a line
 * can be made from a type. Small helpers unwrap a script value to its native structure so that
 * whole structures can be compared.
 */
#include <vorn/errors/exceptions.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/script_values.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>

#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

constexpr GUID kRuledLineClassId = "5b6c7d8e-9fa0-4b1c-8d2e-3f405162738a"_guid;
constexpr int32_t kSingle = 1;

// A line class whose types are those of ControlBorderType, each at most 3 wide.
class RuledLineClass final : public Implements<RuledLineClass, IBordersLinesClass> {
 public:
  explicit RuledLineClass(bool gapAllowed) : gapAllowed_(gapAllowed) {}

  void getInfo(BordersLinesClassInfo& info) override {
    info.classID = kRuledLineClassId;
    info.valueTypeID = kControlBorderTypeValueTypeId;
  }
  int32_t getTypeCount() override { return 0; }
  int32_t getTypeAt(int32_t) override { return kSingle; }
  void getTypeInfo(int32_t, BordersLinesTypeInfo& info) override { info.maxWidth = 3; }
  bool isGapAllowed() override { return gapAllowed_; }

 private:
  bool gapAllowed_;
};

Value single() { return enum_value(kControlBorderTypeValueTypeId, kSingle); }

// Own is the interface to query and V the structure it yields. The branch is chosen at compile
// time because the two interfaces have different getters. The value must hold an object that
// supports Own, since the query result is used unchecked.
template <class Own, class V>
V value_in(const Value& value) {
  V out;
  const InterfacePtr<Own> own = query<Own>(value.getIValue());
  if constexpr (std::is_same_v<V, OxBorder>) {
    own->getBorder(out);
  } else {
    own->getLine(out);
  }
  return out;
}

OxBorder border_of(const Value& value) { return value_in<IOxBorderValue, OxBorder>(value); }
OxLine line_of(const Value& value) { return value_in<IOxLineValue, OxLine>(value); }

// Works for both kinds of value by trying the border interface first. Anything else is taken to be
// a line, so pass only these two kinds.
uint32_t difference_of(const Value& value) {
  return query<IOxBorderValue>(value.getIValue()) ? query<IOxBorderValue>(value.getIValue())->differenceMask()
                                                  : query<IOxLineValue>(value.getIValue())->differenceMask();
}

// Records in the first value how it differs from the second. The second is passed as a raw pointer
// and may be of an unrelated type.
void take_difference(const Value& value, const Value& other) {
  query<IOxValueDifference>(value.getIValue())->takeDifference(other.getIValue().get());
}

using BorderValueTest = ProcessTest;

TEST_F(BorderValueTest, IsMadeFromATypeOfARegisteredClass) {
  const Value border = construct(u"Рамка", {single()});
  // An omitted width becomes 1, and mask 3 marks both type and width as given.
  EXPECT_EQ(border_of(border), OxBorder(kBorderAbsolute, CompositeID(), {kSingle, 1, kControlBorderClassId}, 3));
  EXPECT_TRUE(get_property(border, u"BorderType").equals(single()));
  EXPECT_TRUE(get_property(border, u"Width").equals(1));
  EXPECT_TRUE(get_property(border, u"Type").equals(enum_value(kBorderTypeTypeId, kBorderAbsolute)));
  // An undefined argument counts as omitted.
  expect_equal_twins(border, construct(u"Border", {single(), Value()}));
  EXPECT_EQ(border_of(construct(u"Border", {single(), 5})).descr.width, 5);
  // Just the upper limit is enforced, so a negative width passes through unchanged.
  EXPECT_EQ(border_of(construct(u"Border", {single(), -3})).descr.width, -3);
  // An object created without constructor arguments has type 0, yet width 1 and the control border
  // class.
  EXPECT_EQ(border_of(Value(Type(u"Border").createIValue())),
            OxBorder(BorderDescr{.type = 0, .width = 1, .classID = kControlBorderClassId}));
}

TEST_F(BorderValueTest, RefusesTheWrongTypeBeforeTheWrongWidth) {
  // The single type allows a width up to 5, so 6 is a wrong value. Argument numbers count from 0.
  EXPECT_EQ(refusal_of_new(u"Border", {single(), 6}), wrong_ctor_value(1));
  EXPECT_EQ(refusal_of_new(u"Border", {single(), u"x"}), wrong_ctor_type(1));
  // Both arguments are wrong here, and the type, being checked first, decides the error.
  EXPECT_EQ(refusal_of_new(u"Border", {1, 6}), wrong_ctor_type(0));
  EXPECT_EQ(refusal_of_new(u"Border", {construct(u"Color"), 6}), wrong_ctor_type(0));
}

TEST_F(BorderValueTest, AStyleItemHasNoTypeOrWidth) {
  const Value item = stored_and_read(construct(u"Border", {single()}));
  // Once the border refers to a style item, it has no type or width of its own: the properties
  // answer undefined and -1.
  query<IOxBorderValue>(item.getIValue())->setBorder(OxBorder(CompositeID(-5)));
  EXPECT_TRUE(is_undefined_value(get_property(item, u"BorderType")));
  EXPECT_TRUE(get_property(item, u"Width").equals(-1));
  EXPECT_TRUE(get_property(item, u"Type").equals(enum_value(kBorderTypeTypeId, kBorderStyleItem)));
}

TEST_F(BorderValueTest, DifferenceMasksAreReplacedAndCompared) {
  const Value border = construct(u"Border", {single()});
  const Value wider = construct(u"Border", {single(), 3});
  // Three calls in a row show the rule. The first leaves the type bit, the second replaces it with
  // the width bit instead of adding to it, and the third, with a colour, changes nothing.
  take_difference(border, construct(u"Border", {enum_value(kControlBorderTypeValueTypeId, 2)}));
  take_difference(border, wider);
  take_difference(border, construct(u"Color"));
  EXPECT_EQ(difference_of(border), kBorderWidth);
  EXPECT_FALSE(border.equals(construct(u"Border", {single()})));
  // The mask takes part in equality but not in the hash. That is allowed, as equal values still
  // have equal hashes.
  EXPECT_EQ(border.hashCode(), construct(u"Border", {single()}).hashCode());
  expect_equal_twins(border, copy_of(border));
  expect_survives_both_encodings(border);
  EXPECT_EQ(difference_of(stored_and_read(border)), kBorderWidth);
}

class LineValueTest : public ProcessTest {
 protected:
  // The temporary pointer dies at the end of the statement, so the registry has to hold its own
  // reference.
  void registerClass(bool gapAllowed) {
    get_line_class_registry()->registerClass(make<RuledLineClass>(gapAllowed).get());
  }
};

TEST_F(LineValueTest, IsMadeFromATypeOfARegisteredLineClass) {
  // With no line class registered, even a proper border type is refused as an argument of the
  // wrong type.
  EXPECT_EQ(refusal_of_new(u"Line", {single()}), wrong_ctor_type(0));
  registerClass(true);
  const Value line = construct(u"Линия", {single()});
  // Mask 7 covers type, width and gap, one bit more than a border has.
  EXPECT_EQ(line_of(line), OxLine(kBorderAbsolute, CompositeID(), {kSingle, 1, kRuledLineClassId, 0}, 7));
  EXPECT_TRUE(get_property(line, u"LineType").equals(single()));
  EXPECT_TRUE(get_property(line, u"Width").equals(1));
  EXPECT_TRUE(get_property(line, u"Gap").equals(false));
  expect_equal_twins(line, construct(u"Line", {single(), Value(), Value()}));
  // Arguments are converted where possible: the text 2 becomes a width and the number 1 a true
  // gap. The text x in the next test cannot be converted and is refused.
  EXPECT_EQ(line_of(construct(u"Line", {single(), u"2", 1})).descr, (LineDescr{kSingle, 2, kRuledLineClassId, 1}));
  EXPECT_EQ(line_of(construct(u"Line", {single(), -4})).descr.thickness, -4);
  EXPECT_EQ(line_of(Value(Type(u"Line").createIValue())).descr, (LineDescr{.thickness = 1}));
}

TEST_F(LineValueTest, RefusesArgumentsInTheirOrder) {
  registerClass(true);
  // Checks run from left to right. The class allows a width of at most 3, so 4 is reported before
  // the colour given as the gap, which surfaces only once the width is good.
  EXPECT_EQ(refusal_of_new(u"Line", {single(), 4, construct(u"Color")}), wrong_ctor_value(1));
  EXPECT_EQ(refusal_of_new(u"Line", {single(), u"x", construct(u"Color")}), wrong_ctor_type(1));
  EXPECT_EQ(refusal_of_new(u"Line", {single(), 2, construct(u"Color")}), wrong_ctor_type(2));
  EXPECT_EQ(refusal_of_new(u"Line", {1}), wrong_ctor_type(0));
}

TEST_F(LineValueTest, ABorderClassAllowsNoGap) {
  // Border and line classes share one interface, so the control border class can serve lines too.
  get_line_class_registry()->registerClass(get_border_class_registry()->getClassAt(0).get());
  // Where the class allows no gap, passing the argument at all is an error, even as false. Leaving
  // it out works, as the next line shows.
  EXPECT_EQ(refusal_of_new(u"Line", {single(), 1, false}), wrong_ctor_value(2));
  EXPECT_EQ(line_of(construct(u"Line", {single(), 5})).descr.classID, kControlBorderClassId);
}

TEST_F(LineValueTest, DifferenceMasksAreReplacedAndStored) {
  registerClass(true);
  const Value line = construct(u"Line", {single()});
  // The two lines agree in type and width, so the gap is the one bit expected.
  take_difference(line, construct(u"Line", {single(), 1, true}));
  EXPECT_EQ(difference_of(line), kLineGap);
  EXPECT_FALSE(line.equals(construct(u"Line", {single()})));
  EXPECT_EQ(line.hashCode(), construct(u"Line", {single()}).hashCode());
  expect_equal_twins(line, copy_of(line));
  expect_survives_both_encodings(line);
  EXPECT_EQ(difference_of(stored_and_read(line)), kLineGap);

  const Value item = copy_of(line);
  // As with borders, a style item hides the line's own data: no type, width -1 and no gap.
  query<IOxLineValue>(item.getIValue())->setLine(OxLine(kBorderStyleItem, CompositeID(-2), {}, 0));
  EXPECT_TRUE(is_undefined_value(get_property(item, u"LineType")));
  EXPECT_TRUE(get_property(item, u"Width").equals(-1));
  EXPECT_TRUE(get_property(item, u"Gap").equals(false));
}

TEST_F(LineValueTest, LeaksNothingWhenAllocationsFail) {
  registerClass(true);
  // The type value and the record are prepared outside the lambda, so that the failing allocations
  // fall on construction and reading alone.
  const Value type = single();
  const WString record = serialized(construct(u"Line", {type, 2, true}));
  expect_no_leak_when_allocations_fail([&] {
    construct(u"Line", {type, 2, true});
    value_from_record(record);
  });
}

}  // namespace
}  // namespace vorn::test
