/*
 * Checks which keys a map takes as the same, how its pairs are handed out, and how it converts to
 * and from FixedMap. Key tests insert under one form of a key and look it up under another. A long
 * random run compares every answer with a std::map. Pairs come from find() and from listPairs(),
 * and the tests pin down which of them stay tied to the map.
 */
#include <map>
#include <random>

#include <vorn/collections/map.h>
#include <vorn/scom/compatibility.h>

#include "collection_test.h"

namespace vorn::test {
namespace {

using MapTest = ProcessTest;

TEST_F(MapTest, KeysAreTheSameOnlyIfTheyAreEqualValues) {
  // The numbers 1 and 1.0 are one key and the string "1" is another, so two pairs remain and the
  // last value, "c", wins.
  const Value map = map_of({{1, u"a"}, {u"1", u"b"}, {1.0, u"c"}});
  EXPECT_EQ(shown(call_method(map, u"Count")), "2");
  EXPECT_EQ(shown(call_method(map, u"Get", {1})), "c");
  EXPECT_EQ(shown(call_method(map, u"Get", {2})), "?");

  const Value array = array_of({});
  // Arrays are keys by identity: the first array is inserted twice and ends with 3, while the
  // other empty array keeps its own pair.
  EXPECT_EQ(shown(map_of({{array, 1}, {array_of({}), 2}, {array, 3}})), "Map(Array():2 Array():3)");

  // Deleting the absent key 2 changes nothing, and deleting the number 1 leaves the string "1" in
  // place.
  call_method(map, u"Delete", {2});
  call_method(map, u"Delete", {1});
  call_method(map, u"Insert", {u"k"});
  EXPECT_EQ(shown(map), "Map(1:b k:?)");
  call_method(map, u"Clear");
  EXPECT_EQ(shown(map), "Map()");
}

TEST_F(MapTest, ANumberIsOneKeyHoweverItCameAbout) {
  const Numeric half = Numeric::parse("0.5");
  const Value map = map_of({{Numeric::parse("1.00000000000000000000"), u"one"}, {half, u"half"}, {0, u"zero"}});
  const Numeric huge = Numeric::parse("123456789012345678901234567890.5");
  const Numeric tiny = Numeric::parse("0.000000000000000000000000000001");
  call_method(map, u"Insert", {huge, u"huge"});
  call_method(map, u"Insert", {tiny, u"tiny"});
  call_method(map, u"Insert", {Numeric(1'000'000'000), u"billion"});
  // Equal numbers must find the same pair whatever digits, scale or arithmetic they came from, so
  // a hash that depended on the representation would miss. The last two are near misses: a tiny
  // difference or the other sign makes a different key.
  const std::pair<Numeric, const char*> cases[] = {
      {half + half, "one"},
      {half * 2, "one"},
      {Numeric(1.0), "one"},
      {Numeric(1) / 2, "half"},
      {Numeric(0.5), "half"},
      {-half + half, "zero"},
      {Numeric(-0.0), "zero"},
      {-Numeric(), "zero"},
      {Numeric::parse("-0.000"), "zero"},
      {Numeric::parse("2.5") % Numeric::parse("0.5"), "zero"},
      {tiny - tiny, "zero"},
      {Numeric::parse("0.4").round(0), "zero"},
      {(huge - half) + half, "huge"},
      {huge * 1, "huge"},
      {Numeric(1) / Numeric::parse("1000000000000000000000000000000"), "tiny"},
      {Numeric::parse("1000000000.000000000"), "billion"},
      {Numeric(999'999'999) + 1, "billion"},
      {Numeric(1e9), "billion"},
      {Numeric::parse("0.50000000000000000001"), "?"},
      {-half, "?"},
  };
  for (const auto& [key, value] : cases)
    EXPECT_EQ(shown(call_method(map, u"Get", {key})), value) << utf8(key.toString().view());
}

TEST_F(MapTest, UndefinedIsAKeyOnlyInNewerVersions) {
  set_compatibility_version(process(), 80321);
  const Value map = map_of({{Value(), 1}});
  EXPECT_EQ(shown(map), "Map(?:1)");

  // From here on an Undefined key is dropped without an error, also when a map that already holds
  // one is converted.
  set_compatibility_version(process(), 80320);
  EXPECT_EQ(shown(map_of({{Value(), 1}})), "Map()");
  EXPECT_EQ(shown(construct(u"FixedMap", {map})), "FixedMap()");
}

TEST_F(MapTest, AgreesWithAModelThroughGrowthAndRemoval) {
  std::mt19937 random(7);
  // Steps far outnumber the keys, so each key is inserted, replaced and erased many times, in a
  // small map as in a large one.
  for (const uint32_t keyCount : {6U, 14U, 600U}) {
    const auto map = as_interface<IMapValue>(map_of({}));
    std::map<uint32_t, int32_t> model;
    // Dividing by 8 gives keys with an exact decimal fraction, such as 3 / 8 = 0.375; multiplying
    // a listed key by 8 gives the number back.
    const auto keyOf = [](uint32_t number) { return Value(Numeric(number) / 8); };

    for (int32_t step = 0; step < 6000; ++step) {
      const uint32_t number = random() % keyCount;
      const auto found = map->find(keyOf(number));
      ASSERT_EQ(found != nullptr, model.contains(number));
      // The assertion above has returned if the two disagree, so model[number] can't add a key
      // here.
      ASSERT_TRUE(!found || found->value().equals(model[number]));
      if (random() % 2 == 0) {
        map->insert(keyOf(number), Value(step));
        model[number] = step;
      } else {
        map->erase(keyOf(number));
        model.erase(number);
      }
      ASSERT_EQ(map->count(), model.size());
      // Listing hands each pair its object, which it keeps as it moves and as its value changes.
      if (step % 97 == 0) {
        PairList listed;
        map->listPairs(listed);
        ASSERT_EQ(listed.size(), model.size());
        for (const auto& pair : listed) {
          Numeric key;
          ASSERT_TRUE(pair->key().getNumeric(key));
          const auto held = model.find((key * Numeric(8)).safeAsUInt32());
          ASSERT_NE(held, model.end());
          ASSERT_TRUE(pair->value().equals(held->second));
        }
      }
    }
  }
}

TEST_F(MapTest, FoundPairsAreCopiesWhileListedPairsAreTheMapsOwn) {
  const auto map = as_interface<IMapValue>(map_of({{u"k", 1}}));
  const auto found = map->find(Value(u"k"));
  PairList listed;
  map->listPairs(listed);

  map->replaceValue(Value(u"k"), Value(2));
  // Replacing the value of an absent key must not add it, as the final listing shows.
  map->replaceValue(Value(u"absent"), Value(3));
  EXPECT_EQ(shown(found), "k:1");
  EXPECT_EQ(shown(listed.at(0)), "k:2");

  // A listed pair is the map's own object, so setting it changes the map.
  listed[0]->set(Value(u"k"), Value(4));
  EXPECT_EQ(shown(map), "Map(k:4)");
}

TEST_F(MapTest, EachKindIsMadeFromTheOther) {
  const Value map = map_of({{1, u"a"}, {2, u"b"}});
  const Value fixed = construct(u"FixedMap", {map});
  // The FixedMap keeps the values it was made with, so this change must not reach it.
  call_method(map, u"Insert", {1, u"changed"});
  EXPECT_EQ(shown(call_method(fixed, u"Get", {1})), "a");
  EXPECT_EQ(shown(construct(u"Map", {fixed})), "Map(1:a 2:b)");
  // Each constructor takes the other kind and refuses its own.
  EXPECT_EQ(refusal_of_new(u"Map", {map}), wrong_type(0));
  EXPECT_EQ(refusal_of_new(u"FixedMap", {fixed}), wrong_type(0));
}

TEST_F(MapTest, AnswersUnderItsOtherInterfaceIds) {
  const auto map = as_interface<IMapValue>(map_of({}));
  // Asking for any of the other ids must give the same pointer, not a wrapper.
  for (const GUID& iid : IMapValue::kOtherIids) {
    InterfacePtr<IMapValue> other;
    map->QueryInterface(iid, other.putVoid());
    EXPECT_EQ(other, map);
  }
}

}  // namespace
}  // namespace vorn::test
