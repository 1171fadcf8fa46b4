/*
 * Checks how collections are written as text and read back. Most cases use value_from_record() and
 * serialized() for exact text, or stored_and_read() for a full round trip, and compare through
 * shown(). Damaged and endlessly nested input is covered as well. The last test repeats the
 * building and storing of every kind of collection while one allocation after another fails.
 */
#include <new>

#include <vorn/collections/array.h>
#include <vorn/collections/structure.h>
#include <vorn/scom/compatibility.h>

#include "collection_test.h"
#include "support/allocation_watch.h"
#include "support/stored_values.h"

namespace vorn::test {
namespace {

using StoredCollectionTest = ProcessTest;

// Each head leaves its outer brace open, so the text joined to it has to end with one more closing
// brace.
const WString kArrayHead = uR"({"#",51e7a0d2-530b-11d4-b98a-008048da3034,)";
const WString kFixedArrayHead = uR"({"#",4500381b-db30-4a10-9db4-990038032acf,)";
const WString kMapHead = uR"({"#",3d48feae-a9c6-4c5a-a099-9eb6477630c6,)";
const WString kStructureHead = uR"({"#",4238019d-7e49-4fc9-91db-b6b951d5cf8e,)";

TEST_F(StoredCollectionTest, IsACountFollowedByValuesOrBarePairs) {
  // Pairs are written without a type mark of their own, and the keys of a structure keep their
  // order, b before a.
  const std::pair<Value, WString> cases[] = {
      {array_of({}), kArrayHead + u"{0}}"},
      {array_of({1, Value()}), kArrayHead + uR"({2,{"N",1},{"U"}}})"},
      {map_of({{1, u"a"}}), kMapHead + uR"({1,{{"N",1},{"S","a"}}}})"},
      {construct(u"Structure", {u"b,a", true}), kStructureHead + uR"({2,{{"S","b"},{"B",1}},{{"S","a"},{"U"}}}})"},
  };
  for (const auto& [value, expected] : cases) {
    std::u16string text(serialized(value).view());
    // Line breaks are layout, so they are removed before the comparison.
    std::erase_if(text, [](char16_t unit) { return unit == u'\r' || unit == u'\n'; });
    EXPECT_EQ(WString(std::u16string_view(text)), expected);
  }
}

TEST_F(StoredCollectionTest, EveryTypeReadsBackAsItself) {
  const Value map = map_of({{1, u"a"}, {u"k", array_of({})}});
  const Value all = array_of({construct(u"Array", {2, 3}), construct(u"FixedArray", {array_of({1, array_of({})})}), map,
                              construct(u"FixedMap", {map}), construct(u"Structure", {u"b,a", 1, map_of({})}),
                              construct(u"FixedStructure", {u"x", 2}), items_of(map_of({{5, 6}})).at(0)});
  const char* expected =
      "Array(Array(Array(? ? ?) Array(? ? ?)) FixedArray(1 FixedArray()) Map(1:a k:Array()) FixedMap(1:a k:Array()) "
      "Structure(b:1 a:Map()) FixedStructure(x:2) 5:6)";
  EXPECT_EQ(shown(value_from_record(serialized(all))), expected);
  EXPECT_EQ(shown(stored_and_read(all)), expected);
}

TEST_F(StoredCollectionTest, ReadsTheItemsThatAreThereWhateverTheCountSays) {
  // In this version Insert drops an Undefined key, yet the map below reads one back, so reading
  // does not follow that rule.
  set_compatibility_version(process(), 80320);
  // The count is no limit either way: 5 with two items gives two, 0 with two also gives two, and a
  // huge count with none gives an empty array. For a repeated map key the first value stays,
  // unlike with Insert. A structure skips keys that are no valid names, such as " b" and 5, reads
  // the key true as "Yes", and lets "A" replace "a" in its place.
  const std::pair<WString, const char*> cases[] = {
      {kArrayHead + uR"({5,{"N",1},{"N",2}}})", "Array(1 2)"},
      {kArrayHead + uR"({0,{"N",1},{"?"}}})", "Array(1 ?)"},
      {kArrayHead + u"{18446744073709551615}}", "Array()"},
      {kFixedArrayHead + u"{1000000000000}}", "FixedArray()"},
      {kMapHead + uR"({1,{{"N",1},{"S","first"},0},{{"N",1},{"S","second"}},{{"U"},{"N",2}}}})", "Map(1:first ?:2)"},
      {kStructureHead + uR"({9,{{"S","a"},{"N",1}},{{"S"," b"},{"U"}},{{"N",5},{"U"}},{{"B",1},{"N",2}},)" +
           uR"({{"S","A"},{"N",3}}}})",
       "Structure(A:3 Yes:2)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(shown(value_from_record(text)), expected);
  // Both closing braces are missing, and a text that breaks off is an error rather than a shorter
  // array.
  EXPECT_THROW(value_from_record(kArrayHead + uR"({1,{"N",1})"), ListStreamException);
}

TEST_F(StoredCollectionTest, TheStructuresOfOneReadShareTheValuesOfTheirKeysOfOneSpelling) {
  const Value records = array_of({construct(u"Structure", {u"Id, Name", 1, u"a"}), construct(u"Structure", {u"Id", 2}),
                                  construct(u"Structure", {u"ID", 3})});
  // Returns the value object behind the first key, so the comparisons below test identity and not
  // equal text.
  const auto firstKey = [](const Value& array, int index) {
    return as_interface<IKeyAndValue>(items_of(items_of(array).at(index)).at(0))->key()._getIValue();
  };
  const Value read = stored_and_read(records);
  EXPECT_EQ(shown(read), "Array(Structure(Id:1 Name:a) Structure(Id:2) Structure(ID:3))");
  // Two structures that spell a key "Id" share one object. "ID" has its own, because sharing goes
  // by exact spelling, and a second read shares nothing with the first.
  EXPECT_EQ(firstKey(read, 0), firstKey(read, 1));
  EXPECT_NE(firstKey(read, 1), firstKey(read, 2));
  EXPECT_NE(firstKey(stored_and_read(records), 0), firstKey(read, 0));
}

TEST_F(StoredCollectionTest, EndlessNestingIsRefusedBothWays) {
  for (const auto& [type, key] : {std::pair<const char16_t*, Value>{u"Array", 0}, {u"Map", 0}, {u"Structure", u"a"}}) {
    const Value collection = construct(type);
    call_method(collection, u"Insert", {key, collection});
    EXPECT_THROW(serialized(collection), ListStreamException);
    // The collection holds itself, so it must be emptied to be released.
    call_method(collection, u"Clear");
  }

  WString deep;
  // 20,000 levels are opened and none closed; the reader must answer with its own exception
  // instead of running out of stack.
  for (int32_t level = 0; level < 20'000; ++level) deep.append(kArrayHead).append(u"{1,");
  EXPECT_THROW(value_from_record(deep), ListStreamException);
}

/// Fills `array` with one collection of each kind, large enough to need an index, then stores it and reads it.
void build_and_store(IValueArray& array) {
  const auto append = [&](const Value& value) {
    array.insert(array.count(), value);
    return value;
  };
  const Value map = append(construct(u"Map"));
  const Value structure = append(construct(u"Structure"));
  // Enabled before the insertions, so that the work of listening to each nested structure also
  // runs under failing allocations.
  as_interface<IStructureValue>(structure)->enableChangeNotifications();
  // "A" differs from "a" only in case, so in the structure it replaces a nested structure that is
  // already held.
  for (const char16_t* key : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"a_key_that_is_long", u"A"}) {
    call_method(map, u"Insert", {key, 100});
    call_method(structure, u"Insert", {key, construct(u"Structure")});
  }
  append(construct(u"FixedMap", {map}));
  append(construct(u"FixedStructure", {structure}));
  append(construct(u"FixedArray", {construct(u"Array", {2, 2})}));
  stored_and_read(&array);
}

TEST_F(StoredCollectionTest, RunningOutOfMemoryAtAnyPointLeaksNothingAndLeavesTheCollectionsUsable) {
  // What the process makes on first use is no leak.
  const InterfacePtr<IValueArray> rehearsal = create_value_array();
  build_and_store(*rehearsal);
  shown(rehearsal);

  // Fails a later allocation on each turn, until a whole run completes without reaching the
  // failing one.
  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    const AllocationWatch watch(failAt);
    Value array;
    bool refused = false;
    try {
      array = construct(u"Array");
      build_and_store(*as_interface<IValueArray>(array));
    } catch (const std::bad_alloc&) {
      refused = true;
    }
    // A failed allocation must come out as bad_alloc; one that was swallowed would make the two
    // flags differ.
    ASSERT_EQ(refused, watch.hasFailed());
    if (!refused) break;

    // The array may be half built, or still Undefined if its construction failed, and must store
    // and print all the same.
    ASSERT_EQ(shown(stored_and_read(array)), shown(array));
    // The array has to go before the balance is taken, or its own memory would count as a leak.
    array.clear();
    ASSERT_EQ(watch.balance(), 0);
  }
}

}  // namespace
}  // namespace vorn::test
