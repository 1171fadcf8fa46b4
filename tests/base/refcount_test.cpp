/*
 * Checks the two counted pointers: SharedPtr, for objects that carry their own count, and
 * CountedPtr, for other types. Counters, a shared_ptr witness and an allocation watch show when
 * objects die and memory goes back.
 */
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include <vorn/base/com/refcount.h>

#include "support/allocation_watch.h"

namespace vorn {
namespace {

struct Node : Refcountable<Node> {};

TEST(Refcountable, CopiesDoNotTakeOverTheCount) {
  const auto node = SharedPtr<Node>::make();
  const SharedPtr<Node> second = node.get();
  Node copy = *node;
  // A copy is a new object that nobody refers to yet. Assigning it back must likewise leave the 2
  // references of node and second.
  EXPECT_EQ(copy.refcount(), 0);
  *node = copy;
  EXPECT_EQ(node->refcount(), 2);
}

// A lock-like class has an acquire and a release of its own, which sharing it must leave alone.
struct Permit final : Refcountable<Permit> {
  explicit Permit(int& alive) : alive(alive) { ++alive; }
  ~Permit() { --alive; }
  void acquire() { ++held; }
  void release() { --held; }

  int& alive;
  int held = 0;
};

TEST(Refcountable, SharingAClassWithAcquireAndReleaseOfItsOwnCountsTheReferences) {
  int alive = 0;
  auto permit = SharedPtr<Permit>::make(alive);
  auto second = permit;
  permit.reset();
  // Had the pointers called Permit's own acquire, held would be 1 or more.
  EXPECT_EQ(second->held, 0);
  EXPECT_EQ(alive, 1);
  second.reset();
  EXPECT_EQ(alive, 0);
}

TEST(Refcountable, DestructionLeavesMarks) {
  // The object is built in a plain array so that its bytes can be read after its destruction.
  alignas(Node) char nodeBytes[sizeof(Node)];
  std::destroy_at(new (nodeBytes) Node);
  EXPECT_EQ(std::memcmp(nodeBytes, &kDestroyedCountMark, sizeof(Node)), 0);

  alignas(void*) char pointerBytes[sizeof(void*)];
  std::destroy_at(new (pointerBytes) CountedPtr<int>(CountedPtr<int>::make(1)));
  EXPECT_EQ(std::memcmp(pointerBytes, &kReleasedPointerMark, sizeof(void*)), 0);
}

TEST(RefcountableDeathTest, DestroyingAReferencedObjectStopsTheProcess) {
  EXPECT_DEATH(Node().acquire(), "destroyed with 1 references");
}

TEST(CountedPtr, TheLastOwnerDestroysTheObjectAndFreesTheBlock) {
  const auto witness = std::make_shared<int>();
  const test::AllocationWatch watch;
  auto first = CountedPtr<std::shared_ptr<int>>::make(witness);
  auto second = first;
  first.reset();
  // One use is the witness itself, the other the single copy that both owners share.
  EXPECT_EQ(witness.use_count(), 2);
  second = nullptr;
  EXPECT_EQ(witness.use_count(), 1);
  // One allocation means that the object and its count lie in the same block.
  EXPECT_EQ(watch.allocations(), 1u);
  EXPECT_EQ(watch.balance(), 0);
}

}  // namespace
}  // namespace vorn
