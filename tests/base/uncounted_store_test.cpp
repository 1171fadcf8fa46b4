/*
 * Checks the store for objects that are not counted: alignment, refusal of what does not fit, and
 * telling its own addresses from others. The store is reached through static functions, so the
 * tests share its room and must not expect particular addresses.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/uncounted_store.h>

namespace vorn {
namespace {

bool aligned(const void* place, size_t alignment) { return reinterpret_cast<uintptr_t>(place) % alignment == 0; }

TEST(UncountedStore, HandsOutAlignedPlacesThatDoNotOverlap) {
  void* const byte = UncountedStore::allocate(1, 1);
  void* const word = UncountedStore::allocate(8, 8);
  void* const line = UncountedStore::allocate(64, 64);
  ASSERT_TRUE(byte && word && line);
  EXPECT_TRUE(aligned(word, 8));
  EXPECT_TRUE(aligned(line, 64));
  EXPECT_LT(static_cast<std::byte*>(byte), static_cast<std::byte*>(word));
  EXPECT_LE(static_cast<std::byte*>(word) + 8, static_cast<std::byte*>(line));
  for (const void* place : {byte, word, line}) EXPECT_TRUE(UncountedStore::holds(place));
  // The addresses are aligned, not only the places' distances from the store's start.
  for (const size_t alignment : {256u, 1024u, 4096u}) {
    // The single byte puts the next free place off the boundary, so the following call has to
    // round up.
    ASSERT_NE(UncountedStore::allocate(1, 1), nullptr);
    EXPECT_TRUE(aligned(UncountedStore::allocate(8, alignment), alignment)) << alignment;
  }
}

TEST(UncountedStore, RefusesWhatDoesNotFitAndKeepsTheRoom) {
  EXPECT_EQ(UncountedStore::allocate(UncountedStore::kSize + 1, 1), nullptr);
  // Adding this size to an offset would wrap around, so a check written as a sum could take it for
  // a small one.
  EXPECT_EQ(UncountedStore::allocate(SIZE_MAX, 1), nullptr);
  EXPECT_NE(UncountedStore::allocate(16, 16), nullptr);
}

TEST(UncountedStore, TellsItsObjectsFromOthers) {
  const int onStack = 0;
  const auto onHeap = std::make_unique<int>();
  EXPECT_FALSE(UncountedStore::holds(&onStack));
  EXPECT_FALSE(UncountedStore::holds(onHeap.get()));
  EXPECT_FALSE(UncountedStore::holds(nullptr));

  // The allocator puts the vector's elements into the store, while the vector itself is on the
  // stack.
  const std::vector<int, UncountedAllocator<int>> numbers{1, 2, 3};
  EXPECT_TRUE(UncountedStore::holds(numbers.data()));
  EXPECT_TRUE(UncountedStore::holds(&make_uncounted<int>(7)));
}

}  // namespace
}  // namespace vorn
