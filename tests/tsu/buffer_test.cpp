/*
 * Checks what a buffer permits, how an allocator's buffers give their memory back, and how pools
 * hand out storage and objects. A pooled block returns when its buffer is reset or filled anew,
 * and that return can at once serve a waiting caller. Objects of the thread-cached pool are
 * counted in a static, which shows which of them outlive their thread.
 */
#include <thread>

#include <gmock/gmock.h>

#include <tsu/buffer.h>
#include <tsu/buffer_pool.h>
#include <tsu/thread_cached_pool.h>

#include "support/allocation_watch.h"

namespace tsu {
namespace {

using testing::EndsWith;
using testing::ThrowsMessage;

TEST(Buffer, RefusesMisuse) {
  char bytes[4] = {};
  Buffer writable(nullptr, bytes, sizeof bytes);
  EXPECT_EQ(writable.size(), 0U);
  EXPECT_THAT([&] { writable.setSize(5); },
              ThrowsMessage<BufferError>(EndsWith("]: Buffer size must not exceed the capacity")));

  // The same four bytes count as content here, so the size starts at 4, where a writable buffer
  // starts at 0.
  Buffer immutable(nullptr, bytes, sizeof bytes, Buffer::IMMUTABLE);
  EXPECT_EQ(immutable.size(), 4U);
  EXPECT_THROW(immutable.setSize(1), BufferError);
  EXPECT_THROW(immutable.data(), BufferError);
  EXPECT_THROW(BufferAllocator::instance().allocateDefault(writable), AbstractMethodCalled);
}

TEST(Buffer, GrowsWithItsContentAndGivesAllMemoryBack) {
  BufferAllocator& allocator = BufferAllocator::instance();
  const vorn::test::AllocationWatch watch;
  {
    Buffer buffer;
    allocator.allocate(buffer, 4);
    std::string_view("abc").copy(buffer.data(), 3);
    buffer.setSize(3);
    // The argument is the capacity wanted, not an increment: 2 is below the present 4, so nothing
    // changes, and 100 later gives exactly 100.
    allocator.grow(buffer, 2);
    EXPECT_EQ(buffer.capacity(), 4U);
    allocator.grow(buffer, 100);

    Buffer other;
    allocator.allocate(other, 7);
    // The target already owns 7 bytes; unless the move frees them, the balance at the end is not
    // 0.
    other = std::move(buffer);
    EXPECT_EQ(std::string_view(other.data(), other.size()), "abc");
    EXPECT_EQ(other.capacity(), 100U);
  }
  EXPECT_EQ(watch.balance(), 0);
}

TEST(BufferPool, FixedPoolCallsItsWaiterWhenABufferComesBack) {
  BufferPool pool(16, 1, false);
  Buffer first, second;
  pool.acquire(first);
  const char* const memory = first.data();

  int emptyCalls = 0;
  const auto retry = [&] { pool.acquire(second); };
  pool.acquire(second, retry, [&] { ++emptyCalls; });
  EXPECT_FALSE(second);
  EXPECT_EQ(emptyCalls, 1);

  // The return runs the waiter inside this call, so the second buffer holds the same memory on the
  // next line.
  first.reset();
  EXPECT_EQ(second.data(), memory);
  EXPECT_EQ(pool.acquiredCount(), 2U);
  second.reset();
  EXPECT_FALSE(second) << "a waiter is called once";
}

TEST(BufferPool, GrowablePoolMakesOnlyWhatIsNeeded) {
  BufferPool pool(16, 0, true);
  Buffer buffer;
  // The new block is taken before the old one goes back, so the second round needs a second block,
  // and later rounds reuse the two.
  for (int i = 0; i < 5; ++i) BufferPoolRef(&pool).acquire(buffer);
  EXPECT_EQ(buffer.capacity(), 16U);
  EXPECT_EQ(pool.createdCount(), 2U);
  EXPECT_THROW(BufferPoolRef().acquire(buffer), BufferPoolError);
}

struct Pooled {
  static inline int alive = 0;
  Pooled() { ++alive; }
  ~Pooled() { --alive; }
  int preparations = 0;
};

struct Prepare {
  void operator()(Pooled& object) const { ++object.preparations; }
};

TEST(ThreadCachedPool, ThreadKeepsOneObjectUntilItEndsAndSharesTheRest) {
  using Pool = ThreadCachedPool<Pooled, Prepare>;
  const Pooled* shared = nullptr;
  std::thread([&] {
    auto first = Pool::acquire();
    auto second = Pool::acquire();
    const Pooled* const kept = first.get();
    shared = second.get();
    Pool::release(std::move(first));
    Pool::release(std::move(second));
    first = Pool::acquire();
    EXPECT_EQ(first.get(), kept);
    Pool::release(std::move(first));
  }).join();

  // The object kept by the thread died with it; the one released second went to the shared store.
  EXPECT_EQ(Pooled::alive, 1);
  const auto object = Pool::acquire();
  EXPECT_EQ(object.get(), shared);
  // Acquired twice and released once, yet prepared a single time.
  EXPECT_EQ(object->preparations, 1);
}

}  // namespace
}  // namespace tsu
