
/*
 * Checks the mutexes, the condition variable and the back-off between attempts. The typed suites
 * run the same body for several mutex types and use lockShared where a type has it. Blocking is
 * shown by a background call that has not returned while the lock is held; the lock is then let go
 * so that the call can finish.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vorn/base/sync/condition_variable.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/base/sync/rwr_mutex.h>

#include "support/clocks.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

template <class Mutex>
class EveryLock : public testing::Test {};
using Locks = testing::Types<IMutexImpl, RWMutex, IRWMutexSimpleImpl, RWRMutex>;
TYPED_TEST_SUITE(EveryLock, Locks);

TYPED_TEST(EveryLock, KeepsWritersApartFromEverybody) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 2000;
  TypeParam mutex;
  int first = 0;
  int second = 0;
  run_concurrently(kThreads, [&](int) {
    for (int round = 0; round < kRounds; ++round) {
      if constexpr (requires { mutex.lockShared(); }) {
        // This shared lock must end before the exclusive one is asked for, or the thread would
        // wait for itself on a mutex that cannot upgrade.
        const SharedLock lock(mutex);
        ASSERT_EQ(first, second);
      }
      const ExclusiveLock lock(mutex);
      ++first;
      // Yielding between the two increments leaves first one ahead of second for longer, so a
      // reader let in by mistake is likelier to see them differ.
      if (round % 100 == 0) std::this_thread::yield();
      ++second;
    }
  });
  EXPECT_EQ(second, kThreads * kRounds);
}

// RWMutex is not in this list: a thread that holds it must not lock it again.
template <class Mutex>
class RecursiveLock : public testing::Test {};
using RecursiveLocks = testing::Types<IMutexImpl, IRWMutexSimpleImpl, RWRMutex>;
TYPED_TEST_SUITE(RecursiveLock, RecursiveLocks);

TYPED_TEST(RecursiveLock, IsHeldUntilTheLastUnlock) {
  TypeParam mutex;
  mutex.lock();
  mutex.lock();
  // The shared lock lives only within this statement. Its release must leave the two exclusive
  // holds as they are.
  if constexpr (requires { mutex.lockShared(); }) const SharedLock writerReads(mutex);
  mutex.unlock();
  const BackgroundCall other([&] { const ExclusiveLock lock(mutex); });
  EXPECT_FALSE(other.hasReturned());
  mutex.unlock();
}

template <class Mutex>
class MonitoredLock : public testing::Test {};
using MonitoredLocks = testing::Types<IMutexImpl, RWMutex, IRWMutexSimpleImpl>;
TYPED_TEST_SUITE(MonitoredLock, MonitoredLocks);

TYPED_TEST(MonitoredLock, ReportsOnlyWaits) {
  CountingSuspendMonitor monitor;
  TypeParam mutex(&monitor);
  ExclusiveLock held(mutex);
  EXPECT_EQ(monitor.suspensions, 0);

  std::jthread other([&] {
    if constexpr (requires { mutex.lockShared(); }) {
      const SharedLock lock(mutex);
    } else {
      const ExclusiveLock lock(mutex);
    }
  });
  // Releasing before the other thread is known to wait could let it in without a wait, and no
  // suspension would be counted.
  EXPECT_TRUE(eventually([&] { return monitor.suspensions == 1; }));
  EXPECT_EQ(monitor.resumptions, 0);
  held.release();
  other.join();
  EXPECT_EQ(monitor.suspensions, 1);
  EXPECT_EQ(monitor.resumptions, 1);
}

TEST(RWMutex, SharedHoldMayBeReleasedByAnotherThread) {
  RWMutex mutex;
  mutex.lockShared();
  BackgroundCall([&] { const SharedLock secondReader(mutex); }).join();
  const BackgroundCall writer([&] { const RWMutexWriteGuard lock(mutex); });
  EXPECT_FALSE(writer.hasReturned());
  // The hold taken by the main thread is given back by another one, so the mutex must not tie
  // shared holds to threads.
  std::jthread([&] { mutex.unlockShared(); }).join();
}

TEST(RWRMutex, ReaderUpgradesOnceTheOtherReadersHaveLeft) {
  RWRMutex mutex;
  SharedLock otherReader(mutex);
  const BackgroundCall upgrade([&] {
    const SharedLock first(mutex);
    const SharedLock second(mutex);
    // The thread's own two shared holds do not block its upgrade; otherReader's does.
    const ExclusiveLock writer(mutex);
  });
  EXPECT_FALSE(upgrade.hasReturned());
  otherReader.release();
}

TEST(RWRMutex, WaitingWriterHoldsUpOnlyNewReaders) {
  RWRMutex mutex;
  bool written = false;
  SharedLock held(mutex);
  const BackgroundCall writer([&] {
    const ExclusiveLock lock(mutex);
    written = true;
  });
  const BackgroundCall newReader([&] {
    const SharedLock lock(mutex);
    EXPECT_TRUE(written);
  });
  // This thread already reads, so it must get in past the waiting writer. Otherwise it would wait
  // for the writer, and the writer for held.
  SharedLock(mutex).release();
  held.release();
}

TEST(ConditionVariable, WakesSharedAndExclusiveWaiters) {
  RWMutex mutex;
  ConditionVariable changed(mutex);
  bool ready = false;
  const auto await = [&](bool shared) {
    uint32_t attempt = 0;
    while (!ready) changed.wait(shared, attempt, ConditionVariable::kNoTimeout);
  };
  const BackgroundCall reader([&] {
    const SharedLock lock(mutex);
    await(true);
  });
  const BackgroundCall writer([&] {
    const ExclusiveLock lock(mutex);
    await(false);
  });

  // Waiters hold the mutex until wait() gives it up. One that comes later finds ready set and does
  // not wait, so no wake-up is lost.
  const ExclusiveLock lock(mutex);
  ready = true;
  changed.notifyAll();
}

TEST(ConditionVariable, TimeOutReturnsWithTheMutexHeld) {
  RWMutex mutex;
  ConditionVariable changed(mutex);
  ExclusiveLock lock(mutex);
  uint32_t attempt = 0;
  changed.wait(false, attempt, 0);
  changed.wait(false, attempt, 1);
  EXPECT_EQ(attempt, 2U);
  const BackgroundCall other([&] { const SharedLock reader(mutex); });
  EXPECT_FALSE(other.hasReturned());
  // Locals are destroyed in reverse order, so without this release other would be destroyed while
  // the lock still blocks it.
  lock.release();
}

TEST(BackOff, PausesThenYieldsThenSleeps) {
  const SkippedSleeps clock;
  // back_off advances attempt itself, which is what ends the loop.
  for (uint32_t attempt = 0; attempt < 28;) back_off(attempt);
  EXPECT_THAT(clock.sleeps, ElementsAre(0, 0, 0, 0, 1, 1, 10, 10));
}

}  // namespace
}  // namespace vorn::test
