/*
 * Tests the watcher that polls a process and tells a callback when the process has ended or a time
 * limit has passed, and the list that answers questions about processes by id. The tests watch
 * either a short-lived `sleep` child or the test program itself, which is sure to be running. The
 * callback arrives while the test thread is polling, so the recorder guards its calls with a mutex
 * and the tests wait for a state instead of sleeping for a fixed time.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vorn/base/com/implements.h>
#include <vorn/host/processes/process_watcher.h>
#include <vorn/scom/instances.h>

#include "support/printers.h"
#include "support/process_test.h"
#include "support/waiting.h"

extern char** environ;

namespace vorn::test {
namespace {

using namespace std::chrono_literals;

// Keeps each call it gets and returns the answer set beforehand. It can also drop the test's
// reference to the watcher from within the callback.
class Recorder final : public Implements<Recorder, IProcessWatcherCallback> {
 public:
  bool onProcessState(uint32_t id, bool running) override {
    const std::lock_guard lock(mutex_);
    calls_.emplace_back(id, running);
    // The acquire pairs with the test's release store, so the reference that the pointer leads to
    // is fully written by the time it is reset here.
    if (auto* watcher = releaseWatcher.load(std::memory_order_acquire)) watcher->reset();
    // Set after the reset, so a test that sees it true may look at its own reference, which is no
    // longer being changed.
    released = true;
    return answer;
  }

  std::vector<std::pair<uint32_t, bool>> calls() {
    const std::lock_guard lock(mutex_);
    return calls_;
  }

  // A plain bool without the lock, so it has to be set before the watcher is created.
  bool answer = true;
  std::atomic<InterfacePtr<IProcessWatcher>*> releaseWatcher = nullptr;
  std::atomic<bool> released = false;

 private:
  std::mutex mutex_;
  std::vector<std::pair<uint32_t, bool>> calls_;
};

// Returns the child's id, or 0 if it couldn't be started. The arguments are local arrays because
// argv takes pointers to writable text.
pid_t spawn_sleep(const char* seconds) {
  char program[] = "sleep";
  std::string duration = seconds;
  char* argv[] = {program, duration.data(), nullptr};
  pid_t pid = 0;
  return posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) == 0 ? pid : 0;
}

class ProcessWatcherTest : public ProcessTest {
 protected:
  // The interval and the limit are in milliseconds; a limit of 0 sets none. Gives null if the
  // factory can't be made.
  InterfacePtr<IProcessWatcher> watch(uint32_t id, uint32_t interval, uint32_t limit,
                                      IProcessWatcherCallback* callback) {
    const auto factory = create_instance<IProcessWatcherFactory>(kProcessWatcherFactoryClsid);
    return factory ? factory->createWatcher({id, interval, limit}, callback) : nullptr;
  }
};

TEST_F(ProcessWatcherTest, HearsOnceWhenTheProcessEnds) {
  const pid_t child = spawn_sleep("1");
  ASSERT_GT(child, 0);
  const auto recorder = make<Recorder>();
  const auto watcher = watch(static_cast<uint32_t>(child), 50, 0, recorder.get());
  ASSERT_TRUE(watcher);
  EXPECT_EQ(watcher->processId(), static_cast<uint32_t>(child));
  bool running = false;
  EXPECT_TRUE(watcher->getState(running));
  EXPECT_TRUE(running);
  EXPECT_TRUE(eventually([&] { return watcher->isFinished(); }));
  // The child hasn't been reaped yet, so it is a zombie here, and the watcher has to count that as
  // ended. Reaping waits until the last line, which also keeps the system from giving the id to
  // another process meanwhile.
  EXPECT_EQ(recorder->calls(), (std::vector<std::pair<uint32_t, bool>>{{child, false}}));
  EXPECT_TRUE(watcher->getState(running));
  EXPECT_FALSE(running);
  waitpid(child, nullptr, 0);
}

TEST_F(ProcessWatcherTest, StopEndsAWaitAtOnce) {
  const auto recorder = make<Recorder>();
  // With a minute between checks, a stop that waited for the next check would miss the two-second
  // bound below by far.
  const auto watcher = watch(static_cast<uint32_t>(getpid()), 60000, 0, recorder.get());
  ASSERT_TRUE(watcher);
  std::this_thread::sleep_for(20ms);
  const auto before = std::chrono::steady_clock::now();
  watcher->stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  EXPECT_TRUE(watcher->isFinished());
  bool running = true;
  // A stopped watcher no longer knows the state: it returns false and clears the output, which was
  // true before. After a process has ended, as in the test above, the call still succeeds.
  EXPECT_FALSE(watcher->getState(running));
  EXPECT_FALSE(running);
  EXPECT_TRUE(recorder->calls().empty());
  // Stopping a second time has to be harmless.
  watcher->stop();
}

TEST_F(ProcessWatcherTest, TimeLimitTellsTheRunningState) {
  const auto recorder = make<Recorder>();
  // Taken before the watcher exists, so the measured time can't come out shorter than the limit.
  const auto before = std::chrono::steady_clock::now();
  const auto watcher = watch(static_cast<uint32_t>(getpid()), 20, 200, recorder.get());
  ASSERT_TRUE(watcher);
  EXPECT_TRUE(eventually([&] { return watcher->isFinished(); }));
  EXPECT_GE(std::chrono::steady_clock::now() - before, 200ms);
  EXPECT_EQ(recorder->calls(), (std::vector<std::pair<uint32_t, bool>>{{getpid(), true}}));
}

TEST_F(ProcessWatcherTest, ANotRunningProcessIsHeardAtTheFirstCheck) {
  const pid_t child = spawn_sleep("0");
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);  // gone for good
  const auto recorder = make<Recorder>();
  // Even with false as the callback's answer, the watcher finishes after this one call.
  recorder->answer = false;
  const auto watcher = watch(static_cast<uint32_t>(child), 50, 0, recorder.get());
  EXPECT_TRUE(eventually([&] { return watcher->isFinished(); }));
  EXPECT_EQ(recorder->calls(), (std::vector<std::pair<uint32_t, bool>>{{child, false}}));
}

TEST_F(ProcessWatcherTest, ACallbackMayReleaseTheLastReference) {
  const auto recorder = make<Recorder>();
  // The time limit leaves the test ample time to hand over its reference before the callback runs.
  InterfacePtr<IProcessWatcher> watcher = watch(static_cast<uint32_t>(getpid()), 10, 300, recorder.get());
  ASSERT_TRUE(watcher);
  recorder->releaseWatcher.store(&watcher, std::memory_order_release);
  EXPECT_TRUE(eventually([&] { return recorder->released.load(); }));
  EXPECT_FALSE(watcher);
  // Reading the calls takes the recorder's mutex, so this waits until the callback has let go of
  // it.
  EXPECT_EQ(recorder->calls().size(), 1u);
}

TEST_F(ProcessWatcherTest, ListsProcesses) {
  const auto list = create_instance<IProcessList>(kProcessListClsid);
  ASSERT_TRUE(list);
  const auto self = static_cast<uint32_t>(getpid());
  EXPECT_TRUE(list->isProcessRunning(self));
  uint32_t parent = 0;
  EXPECT_TRUE(list->getParentProcessId(self, parent));
  EXPECT_EQ(parent, static_cast<uint32_t>(getppid()));
  WString name;
  EXPECT_TRUE(list->getProcessName(self, name));
  // The name of the test program itself, so renaming its binary means changing this text.
  EXPECT_EQ(name, u"host_test");
  // No process has the id 0, so all three questions about it fail.
  EXPECT_FALSE(list->isProcessRunning(0));
  EXPECT_FALSE(list->getParentProcessId(0, parent));
  EXPECT_FALSE(list->getProcessName(0, name));
}

}  // namespace
}  // namespace vorn::test
