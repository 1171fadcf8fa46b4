/*
 * Runs many small workloads at once, in which threads and timers race to complete, cancel and
 * group futures while their process shuts down. Each workload draws its choices from a seeded
 * generator, starts its batches, ends the process and only then checks the counters. Whoever
 * settles a future adds the success of that call to the task's count, so the sum must be exactly 1
 * whoever wins. Bodies refer to the workload's own tasks, which is sound only because the process
 * ends before the workload does.
 */
#include <atomic>
#include <deque>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/threads/future.h>
#include <vorn/threads/resource_control.h>

#include "function_continuation.h"
#include "function_thread.h"
#include "support/test_process.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

constexpr int kProcesses = 3;
constexpr int kRounds = 4;
constexpr int kBatches = 6;
// Each workload has 6 batches of 4 tasks, so 24 tasks. With 3 processes of 4 rounds each, that
// makes 288.
constexpr int kTasksInBatch = 4;

/// A process whose threads and timers complete futures, cancel them and drop their groups, all while it shuts down.
class Workload {
 public:
  explicit Workload(uint32_t seed) : random_(seed) {}

  void run() {
    TestProcess process;
    error_ = Exception(u"failure").object();
    for (int batch = 0; batch < kBatches; ++batch) startBatch();
    if (oneIn(2)) {
      process.rootProcess().term();
    } else {
      process.rootProcess().shutdown();
    }
    // Must follow the end of the process, when no body or continuation is left to change the
    // counters.
    verify();
  }

 private:
  struct Task {
    InterfacePtr<IPromise> promise = create_promise();
    std::atomic<int> completions = 0;
    std::atomic<int> notifications = 0;
  };

  struct Group {
    InterfacePtr<IGroupFuture> future;
    std::atomic<int> notifications = 0;
  };

  // The generator has no lock, so it is used only on the thread that calls run(). What a body
  // needs to know is drawn beforehand and captured.
  bool oneIn(uint32_t count) { return random_() % count == 0; }
  Thread::PoolType anyPool() { return oneIn(2) ? Thread::kWorkItems : Thread::kDefaultPool; }

  static void countIn(std::atomic<int>& count, IFuture* future) {
    // Adds 1 for a completed future and 0 for one that is not, so a notification that comes too
    // early leaves the count short. The counter is captured by reference and must outlive the
    // future's completion.
    future->addContinuation(make_continuation([&count](IFuture* completed) { count += completed->isDone(); }).get());
  }

  void startBatch() {
    FutureList futures;
    std::vector<Task*> batch;
    for (int i = 0; i < kTasksInBatch; ++i) {
      batch.push_back(&tasks_.emplace_back());
      futures.emplace_back(batch.back()->promise->future());
    }
    // Started ahead of the producers, so that groups are likely to exist while the futures
    // complete.
    startGroupChurn(futures);
    for (Task* task : batch) oneIn(3) ? startTimerProducer(*task) : startProducer(*task);
    for (Task* task : batch) {
      // The producer is already running, so the future may be complete by now. The continuation
      // must be called once in that case as well.
      countIn(task->notifications, task->promise->future());
      // cancel() returns true only if it settled the future, so a producer that was faster leaves
      // this at 0.
      if (oneIn(3)) task->completions += task->promise->future()->cancel();
    }

    Group& group = groups_.emplace_back();
    group.future = oneIn(2) ? create_any_complete_group_future(futures) : create_all_complete_group_future(futures);
    countIn(group.notifications, group.future.get());
    startConsumer(group.future);
  }

  void produce(Task& task, bool fail) const {
    task.promise->start();
    // The setters also tell whether they settled the future. After a cancellation they add 0.
    task.completions += fail ? task.promise->setFailed(error_.get()) : task.promise->setSucceeded(nullptr);
  }

  /// Hands the task on to a second thread, whose start the shut-down may refuse.
  void startProducer(Task& task) {
    // The random choices are made in the capture list, on the starting thread, and not in the
    // body.
    const auto body = [this, &task, fail = oneIn(3), pool = anyPool()] {
      const ThreadResourceControl control;
      resource_control_start(kNullGuid, UINT64_MAX, 0);
      const auto inner = make_thread([this, &task, fail] { produce(task, fail); }, pool);
      inner->start();
      // A refused thread never calls produce(). Without this cancellation the task would stay open
      // and end with 0 completions.
      if (inner->state() == Thread::kEndedEarly) task.completions += task.promise->future()->cancel();
    };
    start(make_thread(body, anyPool()));
  }

  /// The timer stops itself at its second tick, or at its first if the task was cancelled.
  void startTimerProducer(Task& task) {
    // The counter lives in the closure and lasts from tick to tick. Normally tick 1 returns and
    // tick 2 completes the task. If the task is already done at tick 1, produce() adds 0 and the
    // timer stops there.
    const auto tick = [this, &task, ticks = 0]() mutable {
      if (++ticks < 2 && !task.promise->future()->isDone()) return;
      produce(task, false);
      current_thread()->stopTimer();
    };
    const SharedPtr<Thread> timer = make_thread(tick, anyPool());
    timer->setTimerInterval(1);
    timer->startTimer();
    threads_.push_back(timer);
  }

  /// Destroys groups at the very moments at which their children complete.
  void startGroupChurn(const FutureList& futures) {
    const auto body = [futures] {
      for (int i = 0; i < 200 && !futures.back()->isDone(); ++i) {
        // The group's temporary pointer goes at the end of this statement, perhaps while a child
        // is just completing. The continuation takes a reference of its own before it asks for the
        // state.
        create_any_complete_group_future(futures)->addContinuation(
            make_continuation([](IFuture* group) { EXPECT_TRUE(InterfacePtr<IFuture>(group)->isDone()); }).get());
      }
    };
    start(make_thread(body, anyPool()));
  }

  /// Builds two more groups over the group and cancels the outer one, before it waits.
  void startConsumer(const InterfacePtr<IGroupFuture>& group) {
    const auto body = [group] {
      const InterfacePtr<IPromise> own = create_promise();
      const auto either = create_any_complete_group_future({create_succeeded_future(nullptr), group});
      const auto both = create_all_complete_group_future({own->future(), either});
      // `either` is complete from the start through its first child, but `own` is never completed.
      // So `both` must still be open, and cancelling it has to succeed.
      EXPECT_TRUE(both->cancel());
      try {
        // Waits for the group and throws if it failed or was cancelled. Both are valid outcomes
        // here, as long as the group does not claim success.
        group->get();
      } catch (const Exception&) {
        EXPECT_FALSE(group->isSucceeded());
      }
      EXPECT_TRUE(group->isDone());
    };
    start(make_thread(body, anyPool()));
  }

  void start(const SharedPtr<Thread>& thread) {
    thread->start();
    // About half of the threads lose their last outside pointer here, so the process must keep
    // them alive until they end.
    if (oneIn(2)) threads_.push_back(thread);
  }

  void verify() const {
    for (const Task& task : tasks_) {
      EXPECT_EQ(task.completions, 1);
      EXPECT_EQ(task.notifications, 1);
    }
    for (const Group& group : groups_) EXPECT_EQ(group.notifications, 1);
    for (const SharedPtr<Thread>& thread : threads_) EXPECT_FALSE(thread->isAlive());
  }

  std::minstd_rand random_;
  InterfacePtr<IExceptionObject> error_;
  // A deque, because bodies hold references to its elements: adding at the end does not move the
  // others, and the atomics could not be moved anyway.
  std::deque<Task> tasks_;
  std::deque<Group> groups_;
  std::vector<SharedPtr<Thread>> threads_;
};

TEST(FutureStressTest, EveryTaskCompletesOnceWhileProcessesComeAndGo) {
  const uint32_t seed = std::random_device()();
  run_concurrently(kProcesses, [seed](int process) {
    // Gives the 12 workloads consecutive, distinct seeds: process 2 in round 1 gets the drawn seed
    // plus 9.
    for (int round = 0; round < kRounds; ++round) Workload(seed + process * kRounds + round).run();
  });
}

}  // namespace
}  // namespace vorn::test
