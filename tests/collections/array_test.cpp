/*
 * Checks the script array and its fixed counterpart both through methods called by name and
 * through the native IValueArray interface. Results are compared as printed by shown(), where
 * Undefined is "?", and refused calls by their expected error. A run of random edits keeps an
 * array and a plain vector in step. A test that makes an array hold itself clears it before
 * ending, because the references would otherwise form a cycle.
 */
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>

#include "collection_test.h"

namespace vorn::test {
namespace {

using ArrayTest = ProcessTest;

TEST_F(ArrayTest, ScriptMethodsEditTheElements) {
  const Value array = construct(u"Массив");
  EXPECT_EQ(shown(call_method(array, u"UBound")), "-1");

  // Inserting past the end fills the gap, so index 2 on an empty array gives ? ? x. Add without an
  // argument appends Undefined, 7 goes in front, y replaces the Undefined at 1, and deleting 2
  // removes the other one, which leaves 7 y x ?.
  call_method(array, u"Insert", {2, u"x"});
  call_method(array, u"Add");
  call_method(array, u"вставить", {0, 7});
  call_method(array, u"Set", {1, u"y"});
  call_method(array, u"Delete", {2});
  EXPECT_EQ(shown(array), "Array(7 y x ?)");
  EXPECT_EQ(shown(call_method(array, u"Count")), "4");
  EXPECT_EQ(shown(call_method(array, u"UBound")), "3");

  call_method(array, u"Clear");
  EXPECT_EQ(shown(array), "Array()");
}

TEST_F(ArrayTest, AnIndexIsTheIntegerPartOfAnythingThatGivesANumber) {
  const Value array = array_of({u"a", u"b", u"c"});
  // The fraction is cut off towards zero, not rounded: 1.9 is index 1, and -0.5 is index 0 and so
  // still valid.
  const std::pair<Value, const char*> cases[] = {{1.9, "b"}, {-0.5, "a"}, {u"2", "c"}, {true, "b"}};
  for (const Value& subject : {array, construct(u"FixedArray", {array})}) {
    for (const auto& [index, element] : cases) EXPECT_EQ(shown(call_method(subject, u"Get", {index})), element);
  }
}

TEST_F(ArrayTest, ABadIndexIsRefusedAndChangesNothing) {
  const Value array = array_of({u"a"});
  const Value fixed = construct(u"FixedArray", {array});
  // 4294967296 is 2^32 and 18446744073709551616 is 2^64; cut to 32 or 64 bits, either would become
  // 0 and hit the one element. 2147483648 is the first value past the signed 32-bit range.
  for (const char* text : {"-1", "2147483648", "4294967296", "-4294967296", "18446744073709551616"}) {
    SCOPED_TRACE(text);
    const Value index = Numeric::parse(text);
    EXPECT_EQ(refusal_of_call(array, u"Get", {index}), collect_error_bad_index());
    EXPECT_EQ(refusal_of_call(fixed, u"Get", {index}), collect_error_bad_index());
    EXPECT_EQ(refusal_of_call(array, u"Set", {index, 1}), collect_error_bad_index());
    EXPECT_EQ(refusal_of_call(array, u"Delete", {index}), collect_error_bad_index());
    // Insert may go past the end, so it reports a wrong value of argument 0 where the other
    // methods report a bad index.
    EXPECT_EQ(refusal_of_call(array, u"Insert", {index}), wrong_value(0));
  }
  EXPECT_EQ(refusal_of_call(array, u"Get", {1}), collect_error_bad_index());
  EXPECT_EQ(refusal_of_call(array, u"Get", {construct(u"Structure")}), wrong_type(0));
  EXPECT_EQ(refusal_of_call(array, u"Insert", {u"first"}), wrong_type(0));
  EXPECT_EQ(shown(array), "Array(a)");
}

// Insertions and deletions at the front, inside, at the end and past it, by script and through the native interface.
TEST_F(ArrayTest, EditsAtAnyPlaceFollowAPlainVector) {
  // Steps count up from 0, so -1 can't clash with a stored number.
  constexpr int kUndefined = -1;
  const Value array = construct(u"Array");
  const InterfacePtr<IValueArray> native = query_value_array(array._getIValue());
  std::vector<int> model;
  std::mt19937 random(52);
  // The bound is included: pick(model.size()) may give the place just past the last element, and
  // pick(6) chooses among seven cases.
  const auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    const size_t at = pick(model.size());
    const auto place = [&](size_t index) { return model.begin() + static_cast<ptrdiff_t>(index); };
    switch (pick(6)) {
      case 0:
        call_method(array, u"Insert", {static_cast<int>(at), step});
        model.insert(place(at), step);
        break;
      case 1: {
        // Past the end, the array grows with Undefined up to the index.
        const size_t index = model.size() + pick(2);
        call_method(array, u"Insert", {static_cast<int>(index), step});
        model.resize(index, kUndefined);
        model.push_back(step);
        break;
      }
      case 2:
        // With an empty model the modulo below would divide by zero.
        if (model.empty()) break;
        call_method(array, u"Delete", {static_cast<int>(at % model.size())});
        model.erase(place(at % model.size()));
        break;
      case 3:
        native->erase(at);
        // The native erase accepts a place past the end and must change nothing there.
        if (at < model.size()) model.erase(place(at));
        break;
      case 4:
        native->insert(at, Value(step));
        model.insert(place(at), step);
        break;
      case 5:
        call_method(array, u"Add", {step});
        model.push_back(step);
        break;
      default:
        // Only one in eleven of these draws clears, which gives the array time to grow.
        if (pick(10) != 0) break;
        call_method(array, u"Clear");
        model.clear();
    }
    ASSERT_TRUE(call_method(array, u"Count").equals(static_cast<int>(model.size())));
    for (size_t i = 0; i < model.size(); ++i) {
      const Value element = native->get(i);
      ASSERT_TRUE(model[i] == kUndefined ? is_undefined_value(element) : element.equals(model[i])) << i;
    }
  }
}

TEST_F(ArrayTest, FindGivesTheFirstEqualElementAndObjectsEqualOnlyThemselves) {
  const Value inner = array_of({1});
  // The string "5" does not equal the number 5, so the first match is at 1. Another array with the
  // same content as `inner` is not found.
  const Value array = array_of({u"5", 5, 5, inner});
  EXPECT_EQ(shown(call_method(array, u"Find", {5})), "1");
  EXPECT_EQ(shown(call_method(array, u"Find", {inner})), "3");
  EXPECT_EQ(shown(call_method(array, u"Find", {array_of({1})})), "?");
  EXPECT_EQ(shown(call_method(construct(u"FixedArray", {array}), u"Find", {5})), "1");
}

TEST_F(ArrayTest, TheNativeInterfaceToleratesAnIndexPastTheEnd) {
  const InterfacePtr<IValueArray> array = create_value_array();
  array->insert(2, Value(1));
  array->set(3, Value(2));
  array->erase(3);
  EXPECT_EQ(shown(array->get(3)), "?");
  // No count can be one higher than this index, so the insertion must throw; the check below shows
  // that the elements survive it.
  EXPECT_THROW(array->insert(std::numeric_limits<uint64_t>::max(), Value(3)), std::length_error);
  array->resize(4);
  EXPECT_EQ(shown(array), "Array(? ? 1 ?)");
  array->resize(1);
  EXPECT_EQ(query<IWritableValueCollection>(array)->count(), 1U);
}

TEST_F(ArrayTest, ArgumentsOfTheConstructorAreDimensions) {
  EXPECT_EQ(shown(construct(u"Array", {2.9})), "Array(? ?)");
  const Value matrix = construct(u"Array", {2, 3});
  // Only the first row changes, so each row must be an array of its own and not one shared object.
  call_method(call_method(matrix, u"Get", {0}), u"Set", {0, 1});
  EXPECT_EQ(shown(matrix), "Array(Array(1 ? ?) Array(? ? ?))");

  // A dimension is cut to an integer before its check, so 0.9 becomes 0 and is refused. 4294967297
  // is 2^32 + 1 and would pass as 1 if cut to 32 bits.
  EXPECT_EQ(refusal_of_new(u"Array", {0.9}), wrong_value(0));
  EXPECT_EQ(refusal_of_new(u"Array", {2, -1}), wrong_value(1));
  EXPECT_EQ(refusal_of_new(u"Array", {4294967297}), wrong_value(0));
  EXPECT_EQ(refusal_of_new(u"Array", {2, Value()}), wrong_type(1));
  // Followed by another argument, a FixedArray is read as a dimension and not as an array to
  // convert.
  EXPECT_EQ(refusal_of_new(u"Array", {construct(u"FixedArray", {matrix}), 1}), wrong_type(0));
}

TEST_F(ArrayTest, ArraysOfAnyDepthAreMadeConvertedAndCopied) {
  constexpr size_t kDepth = 100'000;
  // Each dimension of 1 adds a level, which nests 100,000 arrays. Handling them with one nested
  // call per level could use up the stack.
  const Value fixed = construct(u"FixedArray", {construct(u"Array", ArgumentList(std::vector<Value>(kDepth, 1)))});
  Value level = construct(u"Array", {as_interface<IValueCopy>(fixed)->copy()});
  size_t depth = 0;
  // The innermost array holds Undefined, which ends the walk.
  for (; as_interface<IValueArray>(level); ++depth) level = as_interface<IValueArray>(level)->get(0);
  EXPECT_EQ(depth, kDepth);
}

TEST_F(ArrayTest, ConversionReachesNestedArraysAndSharesEverythingElse) {
  const Value map = map_of({});
  // The same array in two places is not a cycle, and the conversion must not take it for one.
  const Value twice = array_of({array_of({2})});
  const Value fixed = construct(u"FixedArray", {array_of({map, twice, twice})});
  EXPECT_EQ(shown(fixed), "FixedArray(Map() FixedArray(FixedArray(2)) FixedArray(FixedArray(2)))");

  const Value again = construct(u"Array", {fixed});
  EXPECT_EQ(shown(again), "Array(Map() Array(Array(2)) Array(Array(2)))");
  EXPECT_TRUE(call_method(again, u"Get", {0}).equals(map));
  EXPECT_EQ(refusal_of_new(u"FixedArray", {fixed}), wrong_type(0));
}

TEST_F(ArrayTest, AnArrayThatHoldsItselfCannotBeFixed) {
  const Value array = array_of({1});
  call_method(array, u"Add", {array_of({array})});
  EXPECT_EQ(refusal_of_new(u"FixedArray", {array}), wrong_value(0));
  // Breaks the cycle, which counting references alone would not release.
  call_method(array, u"Clear");
}

TEST_F(ArrayTest, TheCopyOfAFixedArrayCopiesWhatCanBeCopied) {
  const Value original = construct(u"FixedArray", {array_of({array_of({1}), construct(u"Structure"), u"text"})});
  const Value copy = as_interface<ICopyableValue>(original)->copy();
  EXPECT_EQ(shown(copy), "FixedArray(FixedArray(1) Structure() text)");
  EXPECT_FALSE(call_method(copy, u"Get", {0}).equals(call_method(original, u"Get", {0})));
  EXPECT_TRUE(call_method(copy, u"Get", {1}).equals(call_method(original, u"Get", {1})));
}

TEST_F(ArrayTest, AFixedArrayThatHoldsItselfCannotBeCopied) {
  const Value fixed = construct(u"FixedArray", {array_of({1})});
  const auto elements = as_interface<IFixedArrayValue>(fixed);
  // The native interface can still append to a fixed array, and so can build the cycle that the
  // constructor refuses.
  elements->append(fixed);
  const auto failure = caught<StackOverflowException>([&] { as_interface<ICopyableValue>(fixed)->copy(); });
  EXPECT_EQ(failure.descr(), load_vorn_wstring("IDS_ERR_STACK_OVERFLOW"));
  elements->clear();
}

}  // namespace
}  // namespace vorn::test
