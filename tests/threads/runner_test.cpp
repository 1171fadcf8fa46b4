/*
 * Checks which system threads run thread bodies and timers, how those end, and what happens when
 * no further system thread can be had. RunnerTest repeats its cases for work items and for the
 * default pool, while the PoolTest cases mostly take a pool type of their own so that earlier
 * workers do not disturb the result. The RunnerDeathTest cases run their scenario in a child
 * program and judge it by exit code or by stderr text. One-time semaphores put the threads into a
 * known order, so the sequence of raise and wait calls is part of what is tested.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/scom/class_map.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/thread_runner.h>

#include "function_thread.h"
#include "platform/clock.h"
#include "platform/threads/thread.h"
#include "support/process_test.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

// In milliseconds, and far longer than a test lasts: a tick due after this interval does not come
// by itself.
constexpr uint32_t kAnHour = 3'600'000;

/// Pools last as long as the program, so a test that counts workers needs a type that no other has used.
Thread::PoolType unused_pool_type() {
  // The counter is a plain int, so call this from the test's own thread and not from a body.
  static int32_t next = 100;
  return static_cast<Thread::PoolType>(next++);
}

// Linux keeps a directory under /proc/self/task for each live thread of the process, and it
// vanishes when the thread ends.
bool system_thread_exists(uint64_t id) { return std::filesystem::exists("/proc/self/task/" + std::to_string(id)); }

/// Runs `count` bodies that all wait for each other, and returns the system threads that they ran on.
std::set<uint64_t> occupy(Thread::PoolType type, size_t count) {
  // Sized before the first start, so the references that the bodies write through stay valid. Each
  // body has its own element, which is read after the joins, and so needs no lock.
  std::vector<uint64_t> ids(count);
  std::vector<SharedPtr<Thread>> threads;
  std::atomic<size_t> arrived = 0;
  for (uint64_t& id : ids) {
    const auto body = [&] {
      id = Thread::getOSId();
      ++arrived;
      // A body keeps its system thread until all have arrived, so no worker can serve two of them.
      // If fewer than `count` threads are available, the condition stays false and the expectation
      // fails.
      EXPECT_TRUE(eventually([&] { return arrived == count; }));
    };
    threads.emplace_back(make_thread(body, type))->start();
  }
  for (const SharedPtr<Thread>& thread : threads) thread->join();
  // The set merges equal ids: a result smaller than `count` means that a system thread was used
  // twice.
  return {ids.begin(), ids.end()};
}

class RunnerTest : public ProcessTest, public testing::WithParamInterface<Thread::PoolType> {
 protected:
  // The first tick may run before this returns, so a tick must not use the variable that receives
  // the result. Ticks reach their own timer through current_thread() instead.
  static SharedPtr<Thread> startTimer(uint32_t interval, std::function<void()> tick) {
    SharedPtr<Thread> timer = make_thread(std::move(tick), GetParam());
    timer->setTimerInterval(interval);
    timer->startTimer();
    return timer;
  }
};

// The parameter's name becomes a suffix, as in RunnerTest.ThreadRunsOnlyOnce/WorkItems. The empty
// first argument leaves out the prefix.
INSTANTIATE_TEST_SUITE_P(, RunnerTest, testing::Values(Thread::kWorkItems, Thread::kDefaultPool),
                         [](const auto& info) { return info.param == Thread::kWorkItems ? "WorkItems" : "Pool"; });

TEST_P(RunnerTest, EveryBodySeesItsProcessAndHasRunWhenThatEnds) {
  std::atomic<int> sum = 0;
  SCOM_Process* const expected = &process();
  const auto body = [&] {
    if (current_process() == expected && current_thread()->rootProcess() == &rootProcess()) ++sum;
  };
  // No pointer is kept and nothing is joined, so it is up to term() to wait for the bodies. A body
  // that found the wrong process, or had not run yet, would leave the sum below 100.
  for (int i = 0; i < 100; ++i) make_thread(body, GetParam())->start();
  rootProcess().term();
  EXPECT_EQ(sum, 100);
}

TEST_P(RunnerTest, BlockedBodiesDoNotHoldUpOthers) { EXPECT_EQ(occupy(GetParam(), 20).size(), 20U); }

TEST_P(RunnerTest, ThreadRunsOnlyOnce) {
  int runs = 0;
  const auto thread = make_thread([&] { ++runs; }, GetParam());
  for (int i = 0; i < 2; ++i) {
    thread->start();
    // Four starts in total: the second may meet the body still running, and the two of the next
    // round meet a finished thread. None of these may run the body again.
    thread->start();
    thread->join();
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(thread->state(), Thread::kFinished);
  EXPECT_EQ(thread->rootProcess(), nullptr);
}

TEST_P(RunnerTest, ThreadDeathEndsTheBodyEarly) {
  // The runner absorbs ThreadDeath, and the state alone tells it from a normal return. Other
  // exceptions from a body end the process.
  const auto thread = make_thread([] { throw ThreadDeath(); }, GetParam());
  thread->start();
  thread->join();
  EXPECT_EQ(thread->state(), Thread::kEndedEarly);
}

TEST_P(RunnerTest, ProcessOutlastsTheDestructionOfAFinishedThread) {
  const Thread::TLSIndex index = Thread::allocTLS();
  // Both the test and the host wait for `destructing`. That works because a one-time semaphore
  // stays raised for later waiters.
  ISemaphoreOneTimeImpl dropped, destructing, mayFinish;
  bool destroyed = false;
  const auto slowDestructor = [&] {
    destructing.raise();
    mayFinish.wait();
    // Reads a setting through the process after the pause, when the host is already in term(). The
    // process must still be usable at this point.
    EXPECT_EQ(current_process()->getBeginningOfCentury(), 1950U);
    destroyed = true;
  };
  const auto body = [&] {
    // The thread owns the Farewell, whose deletion calls slowDestructor.
    current_thread()->setTLSValue(index, new Farewell(slowDestructor));
    dropped.wait();
  };

  BackgroundCall host([&] {
    Process root;
    root.init();
    // The temporary pointer is gone at the end of this statement, before `dropped` lets the body
    // return. So the host holds no reference when the thread's data is destroyed.
    make_thread(body, GetParam())->start();
    dropped.raise();
    destructing.wait();
    root.term();
    EXPECT_TRUE(destroyed);
  });
  destructing.wait();
  // Lets the host get as far as blocking in term(), or returning from it, before the destructor
  // may go on. Without this, a term() that does not wait could still find `destroyed` set by luck.
  host.awaitSleepOrReturn();
  mayFinish.raise();
  host.join();
  Thread::freeTLS(index);
}

TEST_P(RunnerTest, TimerThatStopsItselfTicksNoMore) {
  for (const int lastTick : {1, 3}) {
    int ticks = 0;
    const auto timer = startTimer(0, [&] {
      // This stop comes from within the tick, so it cannot wait for the tick in progress as a stop
      // from another thread does. With lastTick 3, ticks 1 and 2 pass and the third is the last.
      if (++ticks == lastTick) current_thread()->stopTimer();
    });
    timer->join();
    EXPECT_EQ(ticks, lastTick);
    EXPECT_EQ(timer->state(), Thread::kFinished);
  }
}

TEST_P(RunnerTest, TimerStoppedBeforeItsFirstTickNeverTicks) {
  const auto timer = startTimer(kAnHour, [] { ADD_FAILURE(); });
  EXPECT_TRUE(timer->isAlive());
  timer->stopTimer();
  // Must return now and not after the hour: stopping also ends the wait for the first tick.
  timer->join();
  EXPECT_EQ(timer->state(), Thread::kFinished);
}

TEST_P(RunnerTest, NewIntervalCountsFromTheNextTick) {
  std::atomic<int> ticks = 0;
  const auto timer = startTimer(1, [&] {
    if (++ticks == 2) current_thread()->setTimerInterval(kAnHour);
  });
  EXPECT_TRUE(eventually([&] { return ticks >= 2; }));
  // The timer's semaphore is raised when it ends, so false means that it is still alive. At the
  // old interval of 1 ms, these 20 ms would have brought further ticks and a count above 2.
  EXPECT_FALSE(timer->semaphore()->wait(20));
  timer->stopTimer();
  timer->join();
  EXPECT_EQ(ticks, 2);
}

TEST_P(RunnerTest, StopWaitsForTheTickInProgress) {
  // Time stands still, so that a pool's patience lasts however slow the machine is.
  static constexpr struct : platform::Clock {
    uint64_t monotonicNanoseconds() const noexcept override { return 0; }
  } kStoppedClock;
  const platform::ClockOverride replaced(kStoppedClock);
  ISemaphoreOneTimeImpl ticking, mayReturn;
  int ticks = 0;
  const auto timer = startTimer(0, [&] {
    ticking.raise();
    mayReturn.wait();
    ++ticks;
  });
  // Makes sure that a tick is under way before the stop begins. Otherwise the timer could be
  // stopped before its first tick, and the test would show nothing.
  ticking.wait();
  BackgroundCall stop([&] { timer->stopTimer(); });
  EXPECT_FALSE(stop.hasReturned());
  mayReturn.raise();
  stop.join();
  timer->join();
  // With interval 0 the next tick is due at once, so a count of 1 shows that the stop took effect
  // before another could begin.
  EXPECT_EQ(ticks, 1);
}

TEST_P(RunnerTest, ThreadDeathEndsATimerWhetherOrNotItIsStoppedLater) {
  std::atomic<int> ticks = 0;
  const auto die = [&] {
    ++ticks;
    throw ThreadDeath();
  };
  // This timer's pointer is dropped at once and the other's is kept. Neither has been stopped when
  // term() is called, so ThreadDeath alone must have ended both.
  startTimer(1, die);
  const auto kept = startTimer(1, die);
  rootProcess().term();
  // The remaining reference is `kept` itself: the runner has let go of the timer.
  EXPECT_EQ(kept->refcount(), 1);
  kept->stopTimer();
  EXPECT_EQ(kept->state(), Thread::kFinished);
  EXPECT_EQ(ticks, 2);
}

using PoolTest = ProcessTest;

TEST_F(PoolTest, TypeWithoutAPoolGivesItsWorkerBackToTheFallbackPool) {
  const uint64_t worker = *occupy(unused_pool_type(), 1).begin();
  std::set<uint64_t> seen = {worker};
  // Each try uses yet another type, so an id seen before means that a worker has moved from one
  // type to another. If the tries ran on threads 7, 8 and 7, the third insert would report false
  // and end the wait.
  EXPECT_TRUE(eventually([&] { return !seen.insert(*occupy(unused_pool_type(), 1).begin()).second; }));
  EXPECT_TRUE(system_thread_exists(worker));
}

TEST_F(PoolTest, NewPoolStartsWithItsMaximumOfWorkers) {
  const Thread::PoolType type = unused_pool_type();
  occupy(Thread::kDefaultPool, 1);  // The maintenance thread runs from here on.
  set_thread_mode(type, 0, 3, false);
  // From here on no system thread can be created. Three bodies can meet only if set_thread_mode()
  // had three workers ready when it returned, so the shortage must come after that call.
  const platform::ThreadShortage noNewThreads;
  EXPECT_EQ(occupy(type, 3).size(), 3U);
}

TEST_F(PoolTest, PoolWithAMinimumIsToppedUpInTheBackground) {
  const Thread::PoolType type = unused_pool_type();
  set_thread_mode(type, 1, -1, true);
  // Five bodies meet although the minimum is 1, so four further workers have to come while the
  // first bodies wait.
  EXPECT_EQ(occupy(type, 5).size(), 5U);
}

TEST_F(PoolTest, SurplusWorkersRetireAfterTwentyIdleSeconds) {
  static struct : platform::Clock {
    uint64_t monotonicNanoseconds() const noexcept override { return seconds * 1'000'000'000; }
    // Cuts waits that ask the clock to a length of 1, so idle workers soon look at the time again
    // instead of sleeping through it.
    uint32_t waitLength(uint32_t) const noexcept override { return 1; }
    std::atomic<uint64_t> seconds = 0;
  } clock;
  const platform::ClockOverride replaced(clock);
  const Thread::PoolType type = unused_pool_type();
  set_thread_mode(type, 0, 1, false);
  // Four bodies meet although the maximum is 1: it does not limit how many run at once, but how
  // many idle workers stay.
  const std::set<uint64_t> workers = occupy(type, 4);
  const auto survivors = [&] { return std::ranges::count_if(workers, system_thread_exists); };

  const uint64_t idleSince = clock.seconds;
  // The comparison is always true and is there for its increment, which moves the clock on by one
  // second per poll. The workers are counted after that.
  EXPECT_TRUE(eventually([&] { return ++clock.seconds > 0 && survivors() < 4; }));
  // If the idle time began at second 0, the first loss may be seen at second 21 at the earliest.
  EXPECT_GT(clock.seconds, idleSince + 20);
  EXPECT_TRUE(eventually([&] { return ++clock.seconds > 0 && survivors() == 1; }));
}

class FatalErrorLog final : public Implements<FatalErrorLog, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString& extra) override {
    // The death test below looks for this line in stderr. It appears only if the failure also came
    // with a description.
    if (extra == u"Create thread error" && !exception.descr().empty()) std::fputs("no thread, and why\n", stderr);
  }
};

const ClassEntry<FatalErrorLog> kFatalErrorLogClass{"3b7d91c4-52e8-4f0a-8c16-a94e07d5b263"_guid,
                                                    {.categories = {ITechLogHandler::kIid}}};

/// Each of these runs in a fresh program, where no runner has a thread yet.
class RunnerDeathTest : public ProcessTest {
 protected:
  // This style starts the program anew for the child and runs just the one test there. A plain
  // fork would inherit the pools' records without their threads.
  RunnerDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(RunnerDeathTest, PoolWithoutThreadsEndsTheProcessAsAFailure) {
  const platform::ThreadShortage shortage;
  EXPECT_EXIT(make_thread([] {})->start(), testing::ExitedWithCode(EXIT_FAILURE), "no thread, and why");
}

TEST_F(RunnerDeathTest, WorkItemWithoutAThreadIsRefused) {
  const auto exitWithNumberRefused = [&] {
    const platform::ThreadShortage shortage;
    int refused = 0;
    for (const auto start : {&Thread::start, &Thread::startTimer}) {
      const auto thread = make_thread([] {}, Thread::kWorkItems);
      (*thread.*start)();
      // Adds 1 if the start was refused in full: ended early, marked as interrupted, and with no
      // reference left besides `thread`. Both ways of starting together give exit code 2.
      refused += thread->state() == Thread::kEndedEarly && thread->isInterrupted() && thread->refcount() == 1;
    }
    rootProcess().term();
    // Carries the count out as the exit code, without running destructors or exit handlers.
    std::_Exit(refused);
  };
  EXPECT_EXIT(exitWithNumberRefused(), testing::ExitedWithCode(2), "");
}

TEST_F(RunnerDeathTest, WorkItemTimerThatCannotGoOnIsRefused) {
  const auto exitWithState = [&] {
    std::optional<platform::ThreadShortage> shortage;
    // The first tick still gets a system thread and itself brings on the shortage, so the timer
    // fails at going on and not at starting.
    const auto timer = make_thread([&] { shortage.emplace(); }, Thread::kWorkItems);
    timer->startTimer();
    timer->join();
    // A late stop must not turn kEndedEarly into kFinished, since the exit code is the state after
    // it.
    timer->stopTimer();
    rootProcess().term();
    std::_Exit(timer->state());
  };
  EXPECT_EXIT(exitWithState(), testing::ExitedWithCode(Thread::kEndedEarly), "");
}

TEST_F(RunnerDeathTest, OtherExceptionFromABodyEndsTheProcess) {
  const auto runThrowingBody = [] {
    // The exception's text has to reach stderr, because EXPECT_DEATH searches there.
    const auto thread = make_thread([] { throw std::runtime_error("from the body"); });
    thread->start();
    thread->join();
  };
  EXPECT_DEATH(runThrowingBody(), "from the body");
}

TEST(Runners, SurviveStartsAndTimersThatRaceWithTheEndOfTheProcess) {
  constexpr Thread::PoolType kTypes[] = {Thread::kWorkItems, Thread::kDefaultPool};
  for (int round = 0; round < 10; ++round) {
    std::atomic<int> accepted = 0;
    std::atomic<int> ran = 0;
    // A std::function, because the body has to call it again by name. branch(2) starts 2 children,
    // these start 4 and those 8, which makes 14 if none is refused. The foreign thread adds up to
    // 6.
    std::function<void(int)> branch = [&](int depth) {
      for (const Thread::PoolType type : kTypes) {
        const auto timer = make_thread([] {}, type);
        timer->setTimerInterval(static_cast<uint32_t>(depth % 2));
        timer->startTimer();
        const auto child = make_thread(
            [&, depth] {
              ++ran;
              if (depth > 0) branch(depth - 1);
            },
            type);
        child->start();
        // These bodies never throw ThreadDeath, so kEndedEarly can only mean that the start was
        // refused. An accepted child must run, even though it is interrupted right after.
        if (child->state() != Thread::kEndedEarly) ++accepted;
        child->interrupt();
        timer->stopTimer();
      }
    };

    Process root;
    root.init();
    const auto visitor = SharedPtr<CallingThread>::make(&root, current_process());
    const std::jthread foreign([&] {
      for (int visit = 0; visit < 3; ++visit) visitor->call([&] { branch(0); });
    });
    branch(2);
    // Even rounds end by term() and odd ones by shutdown(), five of each.
    round % 2 == 0 ? root.term() : root.shutdown();
    EXPECT_EQ(ran, accepted);
  }
}

}  // namespace
}  // namespace vorn::test
