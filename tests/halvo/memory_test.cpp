#include <cstring>
#include <memory>
#include <thread>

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
  halvo_delete(first);
  EXPECT_EQ(watch.balance(), 1001);
  halvo_delete_size(second, 1001);
  halvo_delete(nullptr);
  EXPECT_EQ(watch.balance(), 0);
}

TEST(Memory, ARefusedOrImpossibleAllocationFailsAsOutOfMemory) {
  const AllocationWatch watch(0);
  EXPECT_THROW(halvo_delete(halvo_new(8)), std::bad_alloc);
  EXPECT_EQ(halvo_new_nothrow(SIZE_MAX - 4), nullptr);
  EXPECT_THROW(halvo_delete(Allocator<int>().allocate(SIZE_MAX / 2)), std::bad_alloc);
  EXPECT_EQ(watch.balance(), 0);
}

TEST(BufferPool, HooksSeeReusedBlocksToo) {
  std::vector<size_t> sizes;
  for (BufferPool& pool : buffer_pools()) {
    sizes.push_back(pool.blockSize());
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
    std::thread([] { const SuspendScope unobserved; }).join();
  }
  set_thread_suspend_monitor(nullptr);
  EXPECT_EQ(monitor.trace, "<>");
}

TEST(Monitors, AMutexMonitorRunsEachOperationOnceWithItsSuspendMonitor) {
  TracingMonitor monitor;
  int calls = 0;
  const std::unique_ptr<IMutexMonitor> mutex(create_mutex_monitor(&calls, &monitor, MutexKind::ReaderWriter));
  for (const auto member :
       {&IMutexMonitor::lock, &IMutexMonitor::unlock, &IMutexMonitor::lockShared, &IMutexMonitor::unlockShared}) {
    (*mutex.*member)(&calls, [](void* count, IThreadSuspendMonitor* given) {
      const SuspendScope waiting(given);
      ++*static_cast<int*>(count);
    });
  }
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(monitor.trace, "<><><><>");
}

}  // namespace
}  // namespace halvo
