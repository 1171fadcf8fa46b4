/*
 * Exercises the script-side safe array from both ends: through constructor and method calls by
 * name, as a script makes them, and through the native interfaces behind the same value. The
 * helpers at the top turn native lists into script arrays and results into numbers, so that a test
 * can build an argument, call a method and compare in one line. Refusals are checked down to the
 * argument position they name. Later tests cross over to raw VARIANT and SAFEARRAY memory, where
 * it matters who owns an array and whether data was copied.
 */
#include <optional>

#include <gmock/gmock.h>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/base/scope_exit.h>
#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>
#include <vorn/resources/texts.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumerator.h>
#include <vorn/threads/leaks.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"

namespace vorn {
namespace {

using test::call_method;
using test::construct;

using COMSafeArrayTest = test::ProcessTest;

// Inserting at the current count appends, so the order of the list is kept. Calls can be nested to
// build an array of arrays.
Value array_of(std::initializer_list<Value> items) {
  const auto array = create_value_array();
  for (const Value& item : items) array->insert(array->count(), item);
  return Value(array.get());
}

// A value that isn't a number records a failure but doesn't stop the test; the caller then goes on
// with a default Numeric.
Numeric number_of(const Value& value) {
  Numeric n;
  EXPECT_TRUE(value.getNumeric(n));
  return n;
}

// Goes through the value's own enumeration, so the result also shows the order in which elements
// are walked. The cast drops a fractional part, which makes this fit for whole numbers only.
std::vector<int64_t> numbers(const Value& value) {
  std::vector<int64_t> out;
  for (const Value& item : test::items_of(value)) out.push_back(static_cast<int64_t>(number_of(item)));
  return out;
}

InterfacePtr<ICOMSafeArray> array_interface(const Value& value) { return query<ICOMSafeArray>(value._getIValue()); }

TEST_F(COMSafeArrayTest, KeepsDecimalsWhole) {
  // A single length of 1 gives one dimension whose only index is 0. The fraction in -12.5 would be
  // lost if the element passed through an integer on its way in or out.
  const Value array = construct(u"COMSafeArray", {WString(u"VT_DECIMAL"), 1});
  Numeric value;
  value.fromString(u"-12.5");
  call_method(array, u"SetValue", {0, value});
  EXPECT_EQ(number_of(call_method(array, u"GetValue", {0})).compare(value), 0);
}

TEST_F(COMSafeArrayTest, HasTheDimensionsItWasMadeWith) {
  // The type name is given in lower case on purpose: it is accepted in any such spelling, while
  // GetType answers with the upper-case form.
  const Value array = construct(u"COMSafeArray", {WString(u"vt_i4"), 2, 3});
  EXPECT_EQ(number_of(call_method(array, u"GetDimensions")).compare(2), 0);
  EXPECT_EQ(number_of(call_method(array, u"GetLength", {0})).compare(2), 0);
  EXPECT_EQ(number_of(call_method(array, u"GetLength", {1})).compare(3), 0);
  // The last valid index, not the length: lower bound 0 plus 3 elements minus 1 is 2.
  EXPECT_EQ(number_of(call_method(array, u"GetUpperBound", {1})).compare(2), 0);
  WString type;
  call_method(array, u"GetType").getString(type);
  EXPECT_EQ(type, u"VT_I4");
  const auto com = array_interface(array);
  EXPECT_EQ(com->bound(0).cElements, 3u);  // automation's first dimension is the script's last
  EXPECT_EQ(com->bound(1).cElements, 2u);
  // Two dimensions are numbered 0 and 1, so 2 is the first bad one. In the next check index 2 is
  // past a first dimension of length 2, and in the last the text "1" is refused as an index
  // although it reads as a number.
  EXPECT_TRUE(test::raised<ContextException>([&] { call_method(array, u"GetLength", {2}); }));
  EXPECT_TRUE(test::raised<ContextException>([&] { call_method(array, u"GetValue", {2, 0}); }));
  EXPECT_TRUE(test::raised<ContextException>([&] { call_method(array, u"GetValue", {WString(u"1"), 0}); }));

  // The indices come first and the value last, so this stores 7 at [1, 2]. The same element is
  // then read with the indices packed into one array.
  call_method(array, u"SetValue", {1, 2, 7});
  EXPECT_EQ(number_of(call_method(array, u"GetValue", {array_of({1, 2})})).compare(7), 0);
  // A fractional index is cut, not rounded: 1.7 becomes 1 and finds the 7, where 2 would be out of
  // range.
  EXPECT_EQ(number_of(call_method(array, u"GetValue", {Numeric(1.7), 2})).compare(7), 0);
  // Once an array has supplied the indices, nothing may follow it.
  EXPECT_TRUE(test::raised<ContextException>([&] { call_method(array, u"GetValue", {array_of({1, 2}), 5}); }));
}

TEST_F(COMSafeArrayTest, DescribesItsCallsToDevelopmentTools) {
  const Value array = construct(u"COMSafeArray", {WString(u"VT_I4"), 1});
  const auto context = query<IContext_>(array._getIValue());
  const auto described = query<IContextDefExt>(array._getIValue());  // the value answers for itself
  ASSERT_TRUE(described);
  // The first call gives 5 and index 5 is itself refused below, so the constructor's variants have
  // the indexes 0 to 4.
  EXPECT_EQ(described->getCtrParamInfos(0, nullptr), 5);
  ContextVariantInfo info;
  EXPECT_EQ(described->getCtrParamInfos(5, &info), kNoVariant);
  EXPECT_EQ(described->getMethodParamInfos(context->findMethod(u"GetValue"), 0, nullptr), 2);
  EXPECT_EQ(described->getMethodParamInfos(context->findMethod(u"GetType"), 0, nullptr), kNoVariant);
  EXPECT_EQ(context->getNParams(context->findMethod(u"SetValue")), 2);
  // The names are UTF-16, but the macro compares bytes up to the first zero byte. That works here
  // because no Cyrillic letter in this name has a zero byte in its code unit; a Latin name would
  // be compared by its first letter alone.
  EXPECT_STREQ(reinterpret_cast<const char*>(context->getMethodName(6, 1)),
               reinterpret_cast<const char*>(u"Выгрузить"));
}

// Gathers the reported text in one string that a test can search. It lives on the test's stack, so
// it has to be unregistered before the test returns.
struct LeakCollector final : ImplementsOwned<LeakCollector, IMemoryLeaksInfo> {
  void describeCreation(WString& stack, uint64_t& period) override {
    stack = u"made here";
    period = 0;
  }
  void report(const WString& text, uint64_t) override { reports += text; }
  void onEvent(Thread*, MemoryLeaksEvents) override {}

  WString reports;
};

TEST_F(COMSafeArrayTest, IsTracedForLeaksWhileItLives) {
  LeakCollector collector;
  set_leaks_collection(&collector);
  // Declared after the collector and therefore run before the collector is destroyed, also when an
  // assertion leaves the test early.
  const ScopeExit stop([] { set_leaks_collection(nullptr); });
  start_leaks(nullptr);
  // The optional lets the test choose the moment of destruction. Here the array is still alive
  // when tracing finishes, so it has to appear in the report.
  std::optional<Value> array = construct(u"COMSafeArray", {WString(u"VT_I4"), 2});
  finish_leaks(nullptr);
  EXPECT_NE(collector.reports.view().find(u"COMSafeArray:"), std::u16string_view::npos);

  // Without this the text of the first round would still be found by the last check.
  collector.reports.clear();
  start_leaks(nullptr);
  // Released between start and finish, so the second round must not mention the array, though it
  // was made in the first.
  array.reset();
  finish_leaks(nullptr);
  EXPECT_EQ(collector.reports.view().find(u"COMSafeArray"), std::u16string_view::npos);
}

TEST_F(COMSafeArrayTest, FromAnArrayUnloadsAsNestedArrays) {
  // The rows differ in length, so the longest sets the second dimension: the result is 2 by 2, and
  // the place that {3} leaves open is read back as 0.
  const Value array = construct(u"COMSafeArray", {array_of({array_of({1, 2}), array_of({3})}), WString(u"VT_I4")});
  const Value unloaded = call_method(array, u"Unload");
  const std::vector<Value> rows = test::items_of(unloaded);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_THAT(numbers(rows[0]), testing::ElementsAre(1, 2));
  EXPECT_THAT(numbers(rows[1]), testing::ElementsAre(3, 0));
}

TEST_F(COMSafeArrayTest, RefusesBadConstructions) {
  // Either exception type will do for an element type that can't be used. The second construction
  // runs only if the first check gives false.
  EXPECT_TRUE(test::raised<CtorException>([] {
                construct(u"COMSafeArray", {WString(u"VT_RECORD"), 1});
              }) ||
              test::raised<ContextException>([] {
                construct(u"COMSafeArray", {WString(u"VT_RECORD"), 1});
              }));
  EXPECT_TRUE(test::raised<CtorException>([] { construct(u"COMSafeArray", {WString(u"VT_I4")}); }));
  // Two lengths with one lower bound: the two lists must have the same number of items.
  EXPECT_TRUE(test::raised<CtorException>([] {
    construct(u"COMSafeArray", {WString(u"VT_I4"), array_of({2, 3}), array_of({0})});
  }));
  EXPECT_TRUE(test::raised<CtorException>([] { construct(u"COMSafeArray", {true}); }));
  // Bounds are part of what a copy takes over: the source starts at 5, not at the usual 0, so a
  // copy rebuilt from lengths alone would fail here.
  const Value source = construct(u"COMSafeArray", {WString(u"VT_BSTR"), array_of({2}), array_of({5})});
  const Value copy = construct(u"COMSafeArray", {source});
  EXPECT_EQ(number_of(call_method(copy, u"GetLowerBound")).compare(5), 0);
}

// Where several arguments are wrong, the first in the order in which the form reads them is the one named.
TEST_F(COMSafeArrayTest, NamesTheArgumentThatAConstructorRefuses) {
  using test::text_of;
  using test::wrong_ctor_type;
  const WString i4(u"VT_I4");
  const WString other(u"x");
  const Value source = construct(u"COMSafeArray", {i4, 1});
  // The numbers in the expected refusals are zero-based argument positions. For example, in {i4,
  // 2, other, true} the text at position 2 is named, and the argument after it doesn't change
  // that. A wrong item inside an array is charged to the position of the array, as {i4,
  // array_of({2, "2"})} shows with 1.
  const struct {
    std::vector<Value> args;
    test::Refusal refusal;
  } cases[] = {
      {{i4}, text_of("IDS_NOT_ENOUGH_PARAMETERS")},
      {{i4, other, 2}, wrong_ctor_type(1)},
      {{i4, 2, other, true}, wrong_ctor_type(2)},
      {{i4, array_of({2, WString(u"2")})}, wrong_ctor_type(1)},
      {{i4, array_of({2}), 0}, wrong_ctor_type(2)},
      {{i4, array_of({2}), array_of({true})}, wrong_ctor_type(2)},
      {{i4, array_of({2}), array_of({0}), 1}, text_of("IDS_TOO_MANY_PARAMETERS")},
      {{array_of({1})}, text_of("IDS_NOT_ENOUGH_PARAMETERS")},
      {{array_of({1}), 5, other}, wrong_ctor_type(1)},
      {{array_of({1}), WString(u"VT_NONE")}, wrong_ctor_type(1)},
      {{array_of({1}), i4, true, other}, wrong_ctor_type(2)},
      {{array_of({1}), i4, 1, other}, wrong_ctor_type(3)},
      {{array_of({1}), i4, array_of({1}), 0}, wrong_ctor_type(3)},
      {{array_of({1}), i4, array_of({1}), array_of({0}), 1}, text_of("IDS_TOO_MANY_PARAMETERS")},
      {{true, other}, wrong_ctor_type(0)},
      {{source, other}, text_of("IDS_TOO_MANY_PARAMETERS")},
  };
  // The streamed pointer difference is the index of the row, which tells which case failed.
  for (const auto& c : cases) EXPECT_EQ(test::refusal_of_new(u"COMSafeArray", c.args), c.refusal) << &c - cases;

  // An unknown element type comes as the inner error, as what creating the array raises does.
  const auto unknown = test::caught<CtorException>([&] { construct(u"COMSafeArray", {WString(u"VT_NONE"), other}); });
  // Must hold before the next line follows the pointer. Position 0 is named although the argument
  // after it is wrong as well.
  ASSERT_TRUE(unknown.inner());
  EXPECT_EQ(unknown.inner()->exception()->descr(), test::wrong_value(0));
}

TEST_F(COMSafeArrayTest, NamesTheArgumentThatAMethodRefuses) {
  using test::wrong_type;
  const Value array = construct(u"COMSafeArray", {WString(u"VT_I4"), 2, 3});
  const WString other(u"x");
  // A missing index counts as a wrong type at its position: GetValue with {1} names position 1. A
  // number outside the bounds is a different error: with {1, 3} both types are right, but the
  // second dimension ends at 2.
  const struct {
    std::u16string_view method;
    std::vector<Value> args;
    test::Refusal refusal;
  } cases[] = {
      {u"GetLength", {other}, wrong_type(0)},
      {u"GetLowerBound", {2}, collect_error_bad_index()},
      {u"GetValue", {other, other}, wrong_type(0)},
      {u"GetValue", {1, other}, wrong_type(1)},
      {u"GetValue", {1}, wrong_type(1)},
      {u"GetValue", {1, 3}, collect_error_bad_index()},
      {u"GetValue", {array_of({1, other})}, wrong_type(0)},
      {u"GetValue", {array_of({1})}, wrong_type(0)},
      {u"GetValue", {array_of({1, 2}), 0}, wrong_type(1)},
      {u"SetValue", {other, 1, 5}, wrong_type(0)},
      {u"SetValue", {array_of({1, 2}), 5, 6}, wrong_type(2)},
      {u"Resize", {other, other}, wrong_type(0)},
      {u"Resize", {2, other}, wrong_type(1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::refusal_of_call(array, c.method, c.args), c.refusal) << &c - cases;
  }
}

TEST_F(COMSafeArrayTest, AValueWithoutAnArrayFailsAsANullArrayDoes) {
  // Made from the type alone, without a constructor, so there is no array behind the value. The
  // call must still end in an ordinary script error that carries the COM error as its inner one.
  const Value empty(Type(kCOMSafeArrayTypeId).createIValue());
  const auto error = test::caught<ContextException>([&] { call_method(empty, u"GetLength"); });
  ASSERT_TRUE(error.inner());
  EXPECT_EQ(error.inner()->exception()->descr(), COMException(E_INVALIDARG).descr());
}

TEST_F(COMSafeArrayTest, WalksTheScriptsLastIndexFastest) {
  const Value array = construct(u"COMSafeArray", {WString(u"VT_I4"), 2, 3});
  for (int i = 0; i < 2; ++i) {
    // Each element holds its own indices as 10 * i + j, so [1, 2] is 12 and the expected list can
    // be read as a list of positions.
    for (int j = 0; j < 3; ++j) call_method(array, u"SetValue", {i, j, 10 * i + j});
  }
  EXPECT_THAT(numbers(array), testing::ElementsAre(0, 1, 2, 10, 11, 12));

  InterfacePtr<IEnumValue> walk;
  query<IEnumValueSource>(array._getIValue())->createEnumerator(walk.put());
  // Passes 0, 1, 2 and 10, crossing from the first row into the second, so the next element is 11.
  ASSERT_TRUE(walk->skip(4));
  Value item;
  ASSERT_TRUE(walk->next(item));
  EXPECT_EQ(number_of(item).compare(11), 0);
  InterfacePtr<IEnumValue> copy;
  // A clone starts at the position of its source and then moves on its own.
  walk->clone(copy.put());
  ASSERT_TRUE(copy->next(item));
  EXPECT_EQ(number_of(item).compare(12), 0);
  ASSERT_TRUE(walk->next(item));  // the original is where it was
  EXPECT_EQ(number_of(item).compare(12), 0);
  EXPECT_FALSE(walk->next(item));
  walk->reset();
  // Skipping the whole six elements gives false, since no element is left to stand on; skipping
  // five would still give true.
  EXPECT_FALSE(walk->skip(6));

  // An array given another shape while it is walked ends the walk.
  walk->reset();
  array_interface(array)->create(VT_I4, {});
  EXPECT_FALSE(walk->next(item));
  EXPECT_FALSE(walk->skip(1));

  // Three elements with the indices 5 to 7: the walk has to start from the lower bound, not from
  // 0.
  const Value offset = construct(u"COMSafeArray", {WString(u"VT_I4"), array_of({3}), array_of({5})});
  EXPECT_EQ(test::items_of(offset).size(), 3u);
  const Value none = construct(u"COMSafeArray", {WString(u"VT_I4"), 2, 0});
  InterfacePtr<IEnumValue> empty;
  query<IEnumValueSource>(none._getIValue())->createEnumerator(empty.put());
  EXPECT_FALSE(empty->skip(1));  // no division by the empty dimension
}

TEST_F(COMSafeArrayTest, GoesToAVariantIntoAnArrayOfTheSameTypeAndShapeOnly) {
  const Value array = construct(u"COMSafeArray", {WString(u"VT_R8"), 2});
  call_method(array, u"SetValue", {1, Numeric(2.5)});
  // Two elements with lower bound 0, the shape that the script array above has.
  const SAFEARRAYBOUND two{2, 0};
  OwnedVariant held;
  VARIANT& same = held.get();
  same.vt = VT_ARRAY | VT_R8;
  same.parray = SafeArrayCreate(VT_R8, 1, &two);
  // Remembered to show that the data is written into the array already in the variant. A
  // replacement would give a different pointer.
  SAFEARRAY* kept = same.parray;
  array_interface(array)->toVariant(same);
  EXPECT_EQ(same.parray, kept);
  EXPECT_EQ(static_cast<double*>(same.parray->pvData)[1], 2.5);

  SAFEARRAY* strings = SafeArrayCreate(VT_BSTR, 1, &two);
  const OwnedSafeArray ownsStrings(strings);
  // By reference the variant only points at the local variable `strings` and owns nothing;
  // ownsStrings frees the array.
  VARIANT ref;
  ref.vt = VT_ARRAY | VT_BSTR | VT_BYREF;
  ref.pparray = &strings;
  const auto refused = test::caught<ContextException>([&] { array_interface(array)->toVariant(ref); });
  EXPECT_EQ(refused.inner()->exception()->descr(), COMException(DISP_E_TYPEMISMATCH).descr());
  // A refused transfer leaves the target with its own element type.
  EXPECT_EQ(safearray_get_vartype(strings), VT_BSTR);
}

TEST_F(COMSafeArrayTest, AVariantsArrayReadsAsACopy) {
  const SAFEARRAYBOUND two{2, 0};
  OwnedVariant v;
  v.get().vt = VT_ARRAY | VT_I4;
  // SafeArrayCreate zeroes the elements, so the first one is 0 when the variant is read.
  v.get().parray = SafeArrayCreate(VT_I4, 1, &two);
  Value read;
  variant_to_value(v.get(), read);
  // Written after the conversion. If the script value shared this memory, the next check would
  // read 9 instead of 0.
  static_cast<LONG*>(v.get().parray->pvData)[0] = 9;
  EXPECT_EQ(number_of(call_method(read, u"GetValue", {0})).compare(0), 0);

  OwnedVariant back;
  value_to_variant_val(read, back.get());
  EXPECT_EQ(back.get().vt, VT_ARRAY | VT_I4);
}

TEST_F(COMSafeArrayTest, ResizesItsFirstDimensionAndCountsTheArguments) {
  const Value array = construct(u"COMSafeArray", {WString(u"VT_I4"), 2, 3});
  // Too few arguments raise a CtorException here, although Resize is a method.
  const auto missing = test::caught<CtorException>([&] { call_method(array, u"Resize"); });
  EXPECT_EQ(missing.descr(), load_own_wstring("IDS_NOT_ENOUGH_PARAMETERS"));
  // New length 4 and new lower bound 2 for the first dimension; the second must keep its 3
  // elements.
  call_method(array, u"Resize", {4, 2});
  EXPECT_EQ(number_of(call_method(array, u"GetLength", {0})).compare(4), 0);
  EXPECT_EQ(number_of(call_method(array, u"GetLowerBound", {0})).compare(2), 0);
  EXPECT_EQ(number_of(call_method(array, u"GetLength", {1})).compare(3), 0);
}

TEST_F(COMSafeArrayTest, SkipsAsFarAsTheSameNumberOfSteps) {
  // Lengths 2 and 3 with lower bounds 1 and 4, so the indices run over 1 to 2 and 4 to 6 and the
  // values are 14, 15, 16, 24, 25, 26. Bounds that differ from 0 and from each other expose a skip
  // that mixes up index and offset.
  const Value array = construct(u"COMSafeArray", {WString(u"VT_I4"), array_of({2, 3}), array_of({1, 4})});
  for (int i = 1; i < 3; ++i) {
    for (int j = 4; j < 7; ++j) call_method(array, u"SetValue", {i, j, 10 * i + j});
  }
  // Zero is included, and n stays below 6 so that an element is left to compare. With n = 3 both
  // walks cross the end of the first row and must give 24.
  for (uint32_t n = 0; n < 6; ++n) {
    InterfacePtr<IEnumValue> skipping, stepping;
    query<IEnumValueSource>(array._getIValue())->createEnumerator(skipping.put());
    query<IEnumValueSource>(array._getIValue())->createEnumerator(stepping.put());
    Value skipped, stepped;
    EXPECT_TRUE(skipping->skip(n));
    for (uint32_t k = 0; k < n; ++k) stepping->next(stepped);
    ASSERT_TRUE(skipping->next(skipped)) << n;
    ASSERT_TRUE(stepping->next(stepped)) << n;
    EXPECT_EQ(number_of(skipped).compare(number_of(stepped)), 0) << n;
  }
}

}  // namespace
}  // namespace vorn
