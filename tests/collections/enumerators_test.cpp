/*
 * Checks how enumerators move, and what a running loop notices when its collection changes. The
 * movement test drives the enumerators of an array, of a context's properties and of a structure
 * through the same steps. The later tests open a loop first, change the collection, and only then
 * read the loop, so what shown() prints tells live data from data fixed at the start.
 */
#include <vorn/collections/enumerators.h>
#include <vorn/scom/instances.h>

#include "collection_test.h"

namespace vorn::test {
namespace {

using EnumeratorTest = ProcessTest;

TEST_F(EnumeratorTest, EveryKindSkipsClonesAndResets) {
  const Value structure = construct(u"Structure", {u"a,b,c", 1, 2, 3});
  const auto properties = create_instance<IEnumContextInit>(kContextEnumeratorClsid);
  properties->attach(as_interface<IContext_>(structure).get());

  const std::tuple<InterfacePtr<IEnumValue>, const char*, const char*> cases[] = {
      {enumerator_of(array_of({1, 2, 3})), "1 2 3", "2 3"},
      {query<IEnumValue>(properties), "1 2 3", "2 3"},
      {enumerator_of(structure), "a:1 b:2 c:3", "b:2 c:3"},
  };
  for (const auto& [enumerator, all, rest] : cases) {
    // One item is passed, so the clone starts at the second. Skipping the remaining two lands
    // exactly on the end and already answers false, and the clone does not move along.
    EXPECT_TRUE(enumerator->skip(1));
    InterfacePtr<IEnumValue> clone;
    EXPECT_TRUE(enumerator->clone(clone.put()));
    EXPECT_FALSE(enumerator->skip(2));
    EXPECT_EQ(shown(clone), rest);

    Value item = u"untouched";
    // A huge skip at the end must not wrap the position round to an earlier item.
    EXPECT_FALSE(enumerator->skip(UINT32_MAX));
    EXPECT_FALSE(enumerator->next(item));
    EXPECT_EQ(shown(item), "untouched");

    EXPECT_TRUE(enumerator->reset());
    EXPECT_EQ(shown(enumerator), all);
  }
}

TEST_F(EnumeratorTest, OneThatIsCreatedByClassIsEmptyUntilAttached) {
  const auto init = create_collection_enumerator();
  EXPECT_EQ(shown(query<IEnumValue>(init)), "");
  for (const Value& array : {array_of({1}), array_of({1})}) {
    // Attaching starts again from the first item; otherwise the second array would print as empty,
    // since the first loop ended at position 1.
    init->attach(as_interface<IValueCollection>(array).get());
    EXPECT_EQ(shown(query<IEnumValue>(init)), "1");
  }
}

TEST_F(EnumeratorTest, ALoopOverAnArraySeesEveryChange) {
  const Value array = array_of({1, 2});
  const auto loop = enumerator_of(array);
  call_method(array, u"Add", {3});
  // The loop has read nothing yet, so it starts at the new first element, 2.
  call_method(array, u"Delete", {0});
  EXPECT_EQ(shown(loop), "2 3");
}

TEST_F(EnumeratorTest, ALoopOverAMapSeesNewValuesButNotNewKeys) {
  const Value map = map_of({{u"a", 1}});
  const auto loop = enumerator_of(map);
  call_method(map, u"Insert", {u"a", 2});
  call_method(map, u"Insert", {u"b", 3});
  // The key "a" was taken when the loop began, so it is still listed after its deletion, with the
  // last value it had.
  call_method(map, u"Delete", {u"a"});
  EXPECT_EQ(shown(loop), "a:2");
}

TEST_F(EnumeratorTest, ALoopOverAStructureSeesAssignmentsButNotInsertions) {
  const Value structure = construct(u"Structure", {u"a,b", 1, 2});
  const auto loop = enumerator_of(structure);
  set_property(structure, u"a", 3);
  // Insert on an existing key is not seen by the loop, although assigning a property is.
  call_method(structure, u"Insert", {u"b", 4});
  EXPECT_EQ(shown(loop), "a:3 b:2");
}

TEST_F(EnumeratorTest, AnItemIsAReadOnlyCopyOfItsPair) {
  const Value map = map_of({{u"a", 1}});
  const Value item = items_of(map).at(0);
  call_method(map, u"Insert", {u"a", 2});
  EXPECT_EQ(shown(get_property(item, u"Ключ")), "a");
  EXPECT_EQ(shown(get_property(item, u"Value")), "1");
  EXPECT_FALSE(as_interface<IContext_>(item)->setPropVal(1, Value(3)));
}

}  // namespace
}  // namespace vorn::test
