/*
 * Tests allocation, buffer pools and thread monitors through what their hooks observe. An
 * AllocationWatch tracks the balance of bytes handed out and can refuse allocations after a given
 * number, while TracingMonitor records suspensions as text.
 */
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <halvo/buffer_pool.h>
#include <halvo/memory.h>
#include <halvo/monitors.h>

#include "support/allocation_watch.h"

namespace halvo {
namespace {

using vorn::test::AllocationWatch;

TEST(Memory, TheReleaseHookGetsTheAllocatedSizeFromEitherRelease) {
  const AllocationWatch watch;
  void* first = halvo_new(13);
  void* second = halvo_new(1001);
  EXPECT_EQ(watch.balance(), 1014);
  // No size is passed, yet the balance must fall by exactly the 13 bytes asked for.
  halvo_delete(first);
  EXPECT_EQ(watch.balance(), 1001);
  halvo_delete_size(second, 1001);
  halvo_delete(nullptr);
  EXPECT_EQ(watch.balance(), 0);
}

TEST(Memory, ARefusedOrImpossibleAllocationFailsAsOutOfMemory) {
  const AllocationWatch watch(0);
  // The surrounding release matters only if the allocation wrongly succeeds; it keeps the block
  // from leaking.
  EXPECT_THROW(halvo_delete(halvo_new(8)), std::bad_alloc);
  EXPECT_EQ(halvo_new_nothrow(SIZE_MAX - 4), nullptr);
  // The element count still fits in size_t, but its size in bytes does not.
  EXPECT_THROW(halvo_delete(Allocator<int>().allocate(SIZE_MAX / 2)), std::bad_alloc);
  EXPECT_EQ(watch.balance(), 0);
}

TEST(Memory, AReusedSmallBlockHoldsAnySizeOfItsClassAndIsCountedAtThatSize) {
  const AllocationWatch watch;
  // Each size is freed and then asked for again as the other sizes around it, so each reuse has to hold them all.
  for (const size_t size : {0, 1, 15, 16, 17, 31, 32, 64, 200, 255, 256, 257}) {
    // For 16 the sizes asked are 16, 17 and 15; for 0 the last one stays 0 instead of wrapping
    // round.
    for (const size_t asked : {size, size + 1, size > 0 ? size - 1 : 0}) {
      void* block = halvo_new(size);
      std::memset(block, 0xA5, size);
      halvo_delete_size(block, size);
      block = std::memset(halvo_new(asked), 0x5A, asked);
      // Counted is the size asked for now, not that of the block's earlier use.
      EXPECT_EQ(watch.balance(), static_cast<int64_t>(asked));
      halvo_delete(block);
    }
  }
  EXPECT_EQ(watch.balance(), 0);
}

TEST(Memory, SmallBlocksMayBeFreedOnAnotherThreadThanTheirOwn) {
  constexpr int kBlocks = 100;  // More than a thread keeps of one size.
  std::vector<char*> made(kBlocks);
  for (char*& block : made) block = static_cast<char*>(std::memset(halvo_new(48), 1, 48));
  std::thread([&made] {
    for (char* block : made) halvo_delete(block);
    for (char*& block : made) block = static_cast<char*>(std::memset(halvo_new(40), 2, 40));
  }).join();
  for (char* block : made) {
    // Index 39 is the last byte of the 40 asked for on the other thread, which has ended by now.
    EXPECT_EQ(block[39], 2);
    halvo_delete(block);
  }
}

TEST(BufferPool, HooksSeeReusedBlocksToo) {
  std::vector<size_t> sizes;
  for (BufferPool& pool : buffer_pools()) {
    sizes.push_back(pool.blockSize());
    // Two allocations are let through, one for each round. The third is refused although a freed
    // block is at hand, which shows that reuse passes the hook too.
    const AllocationWatch watch(2);
    for (int round = 0; round < 2; ++round) {
      void* block = std::memset(pool.alloc(), 1, pool.blockSize());
      EXPECT_EQ(watch.balance(), static_cast<int64_t>(pool.blockSize()));
      pool.free(block);
    }
    EXPECT_THROW(pool.free(pool.alloc()), std::bad_alloc);
    memory_heap().endWorkUnit();
    EXPECT_EQ(watch.balance(), 0);
  }
  EXPECT_THAT(sizes, testing::ElementsAre(8192, 16384, 32768, 262144));
}

struct TracingMonitor final : IThreadSuspendMonitor {
  void beforeSuspend() noexcept override { trace += '<'; }
  void afterResume() noexcept override { trace += '>'; }
  std::string trace;
};

TEST(Monitors, ASuspendMonitorBelongsToOneThread) {
  TracingMonitor monitor;
  set_thread_suspend_monitor(&monitor);
  {
    const SuspendScope waiting;
    // If this thread shared the monitor, its marks would appear nested in the trace.
    std::thread([] { const SuspendScope unobserved; }).join();
  }
  // The monitor is a local object, so it is withdrawn before it goes away.
  set_thread_suspend_monitor(nullptr);
  EXPECT_EQ(monitor.trace, "<>");
}

TEST(Monitors, AMutexMonitorRunsEachOperationOnceWithItsSuspendMonitor) {
  TracingMonitor monitor;
  int calls = 0;
  // The mutex is declared after the counter and the monitor and is therefore destroyed before
  // them.
  const std::unique_ptr<IMutexMonitor> mutex(create_mutex_monitor(&calls, &monitor, MutexKind::ReaderWriter));
  for (const auto member :
       {&IMutexMonitor::lock, &IMutexMonitor::unlock, &IMutexMonitor::lockShared, &IMutexMonitor::unlockShared}) {
    (*mutex.*member)(&calls, [](void* count, IThreadSuspendMonitor* given) {
      // The scope uses the monitor handed to the callback, so four operations leave four pairs in
      // the trace.
      const SuspendScope waiting(given);
      ++*static_cast<int*>(count);
    });
  }
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(monitor.trace, "<><><><>");
}

}  // namespace
}  // namespace halvo
