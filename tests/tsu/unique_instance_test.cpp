/*
 * Checks a map that makes one object for each name and type on first request and destroys its
 * objects in reverse order of creation.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <tsu/unique_instance.h>

// The test program supplies the map, as a host may.
std::shared_ptr<tsu::OrderedUniqueInstanceMap>* tsu_get_unique_instance_map() {
  static auto map = std::make_shared<tsu::OrderedUniqueInstanceMap>();
  return &map;
}

namespace tsu {
namespace {

TEST(UniqueInstance, IsOneZeroedObjectForEachNameAndType) {
  uint32_t* const instance = get_unique_instance<"A", uint32_t>();
  EXPECT_EQ(*instance, 0);
  EXPECT_EQ((get_unique_instance<"A", uint32_t>()), instance);
  EXPECT_NE((get_unique_instance<"B", uint32_t>()), instance);
  EXPECT_NE(static_cast<void*>(get_unique_instance<"A", int32_t>()), instance);
}

TEST(UniqueInstance, LivesInTheMapOfTheExecutable) {
  EXPECT_EQ(&OrderedUniqueInstanceMap::current(), tsu_get_unique_instance_map()->get());
}

TEST(UniqueInstance, IsMadeOnceByRacingThreadsAndMayAskForAnother) {
  struct Counted {
    // The constructor asks the same map for another object, so the map must not block such a
    // nested request.
    Counted() { ++*get_unique_instance<"constructions", int>(); }
  };
  std::vector<std::jthread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back(get_unique_instance<"", Counted>);
  // Clearing joins the threads, so the count is read after all of them are done.
  threads.clear();
  EXPECT_EQ((*get_unique_instance<"constructions", int>()), 1);
}

std::string destroyed;

template <char kName>
OrderedUniqueInstanceMap::Instance create_noting_its_end() {
  // The pointer is a mere placeholder; the deleter ignores it and logs its letter outside the map,
  // where it can be read after the map is gone.
  return {&destroyed, [](void*) { destroyed += kName; }};
}

TEST(OrderedUniqueInstanceMap, DestroysInReverseOrderOfCreation) {
  destroyed.clear();
  {
    OrderedUniqueInstanceMap map;
    map.findOrCreate("b", create_noting_its_end<'b'>);
    map.findOrCreate("a", create_noting_its_end<'a'>);
    map.findOrCreate("c", create_noting_its_end<'c'>);
    // The name exists, so this creator is not run and no 'x' is logged.
    map.findOrCreate("a", create_noting_its_end<'x'>);
  }
  EXPECT_EQ(destroyed, "cab");
}

}  // namespace
}  // namespace tsu
