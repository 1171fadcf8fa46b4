/*
 * Checks how processes and their threads start, nest and end. RunningProcess starts a root process
 * on the test thread and subscribes an EndWatcher, whose list of events shows how far the process
 * has got. The end event arrives while the process is still current; the death event follows when
 * its last owner lets go or shutdown() forces it. Other tests keep the process alive through its
 * data or a ProcessThread, and run attached and calling threads against a live or an ended
 * process.
 */
#include <optional>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vorn/scom/events.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/create_thread.h>
#include <vorn/threads/process.h>

#include "function_thread.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

/// Records how the process that is current in `watch` ends.
class EndWatcher final : public ImplementsOwned<EndWatcher, IEventRecipient> {
 public:
  // Subscribes with the event service of the current process, so the process to be watched must be
  // current when this is called.
  void watch() {
    for (const GUID& event : {kProcessEndEvent, kProcessDeathEvent}) {
      current_event_service()->subscribe(event, this, "", 0);
    }
  }

  void onEvent(const GUID& event, IUnknown*, IUnknown* argument) override {
    // Recorded before the possible throw below, so an end that fails still shows in the list.
    events.push_back(event);
    EXPECT_EQ(argument, event == kProcessEndEvent ? current_process() : nullptr);
    if (failsAtEnd && event == kProcessEndEvent) throw std::runtime_error("from the recipient");
  }

  std::vector<GUID> events;
  bool failsAtEnd = false;
};

class RunningProcess : public testing::Test {
 protected:
  RunningProcess() {
    root.init();
    process = current_process();
    watcher.watch();
  }

  // Declared before `root` and so destroyed after it: a process still running at the end of a test
  // raises its events to a live watcher.
  EndWatcher watcher;
  Process root;
  SCOM_Process* process;
};

TEST_F(RunningProcess, OnlyTheOutermostTermEndsIt) {
  EXPECT_THROW(root.init(), ProcessInitException);
  // A second plain init() is refused, but one that passes the current process data nests, and it
  // takes a term() of its own to undo. The third term() below finds nothing left to end.
  root.init(current_process_data());
  root.term();
  EXPECT_EQ(current_thread(), &root);
  EXPECT_THAT(watcher.events, IsEmpty());

  root.term();
  root.term();
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent, kProcessDeathEvent));
  EXPECT_EQ(current_thread(), nullptr);
  EXPECT_EQ(current_process(), nullptr);
  EXPECT_FALSE(root.processData());
}

TEST_F(RunningProcess, SecondProcessHidesTheFirstForItsLife) {
  {
    Process inner;
    inner.init();
    EXPECT_NE(current_process(), process);
    // Even the data of another live process is refused once `inner` is initialized. Leaving the
    // scope ends `inner` and makes the first process current again.
    EXPECT_THROW(inner.init(root.processData().get()), ProcessInitException);
  }
  EXPECT_EQ(current_process(), process);
  EXPECT_EQ(current_thread(), &root);
}

TEST_F(RunningProcess, TermLeavesItToOtherOwners) {
  // A second owner of the process data: term() still raises the end event, but death waits until
  // this pointer is reset.
  CountedPtr<SCOM_ProcessData> data = root.processData();
  root.term();
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent));
  data.reset();
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent, kProcessDeathEvent));
}

TEST_F(RunningProcess, ShutdownEndsItDespiteOtherOwners) {
  const CountedPtr<SCOM_ProcessData> data = root.processData();
  const Thread::TLSIndex index = Thread::allocTLS();
  root.setTLSValue(index, new Farewell([] {}));
  // Raises both events although `data` still holds the process, and deletes the thread's TLS value
  // too.
  root.shutdown();
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent, kProcessDeathEvent));
  EXPECT_EQ(root.getTLSValue(index), nullptr);
  Thread::freeTLS(index);
}

TEST_F(RunningProcess, FailingRecipientStopsTermButNotShutdown) {
  watcher.failsAtEnd = true;
  // The recipient's exception leaves term() and the process does not die. shutdown() raises the
  // end event again, ignores the second failure and goes on to death, which explains the two end
  // events.
  EXPECT_THROW(root.term(), std::runtime_error);
  root.shutdown();
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent, kProcessEndEvent, kProcessDeathEvent));
}

TEST_F(RunningProcess, RefusesThreadsWhileItWaitsForTheOthers) {
  bool refused = false;
  create_thread([&] {
    // Keeps starting threads until one ends early, which happens once term() has begun. term()
    // waits for this worker, so `refused` is already set when it returns.
    refused = eventually([] {
      const auto late = create_thread([] {});
      late->start();
      late->join();
      return late->state() == Thread::kEndedEarly;
    });
  })->start();
  root.term();
  EXPECT_TRUE(refused);
}

TEST_F(RunningProcess, AttachedThreadRunsOnTheCallerAndEndsEvenIfItThrows) {
  const auto thread = make_thread<AttachedThread>(
      [&] {
        EXPECT_EQ(current_thread()->rootProcess(), &root);
        EXPECT_EQ(current_process(), process);
        throw std::runtime_error("from the body");
      },
      &root, process);
  // A plain thread with no current Thread of its own. start() runs the body right here, lets its
  // exception out, and must still detach, raise the semaphore and drop its references.
  std::jthread([&] {
    EXPECT_THROW(thread->start(), std::runtime_error);
    EXPECT_EQ(current_thread(), nullptr);
    EXPECT_EQ(current_process(), nullptr);
  }).join();
  EXPECT_TRUE(thread->semaphore()->wait(0));
  EXPECT_EQ(thread->refcount(), 1);
}

TEST_F(RunningProcess, EndedProcessRefusesAttachedAndCallingThreads) {
  root.term();
  const auto attached = make_thread<AttachedThread>([] { ADD_FAILURE(); }, &root, process);
  attached->start();
  EXPECT_EQ(attached->state(), Thread::kEndedEarly);

  const auto calling = SharedPtr<CallingThread>::make(&root, process);
  EXPECT_EQ(calling->attach(), Thread::kEndedEarly);
  // attach() reports the refusal through its return value alone; the state stays kNew, and the
  // interrupted flag marks the thread as turned away.
  EXPECT_EQ(calling->state(), Thread::kNew);
  EXPECT_TRUE(calling->isInterrupted());
  // The optional tells two cases apart: it stays empty if the function was not called, and holds
  // null if it ran without a current thread. The second is expected.
  std::optional<Thread*> current;
  calling->call([&] { current = current_thread(); });
  EXPECT_EQ(current, nullptr);
}

TEST_F(RunningProcess, NestedCallLeavesTheThreadAttached) {
  const auto thread = SharedPtr<CallingThread>::make(&root, process);
  const auto nested = [&] {
    // The inner call finds the thread already attached, so its end must not detach it; that is
    // left to the outer call, even when it ends by an exception.
    thread->call([&] { EXPECT_EQ(current_thread(), thread.get()); });
    EXPECT_TRUE(thread->isAlive());
    throw std::runtime_error("from the call");
  };
  EXPECT_THROW(thread->call(nested), std::runtime_error);
  EXPECT_EQ(thread->state(), Thread::kNew);
  EXPECT_EQ(current_thread(), &root);
}

TEST_F(RunningProcess, WaitForACallingThreadEndsEachTimeItDetaches) {
  const auto thread = SharedPtr<CallingThread>::make(&root, process);
  ASSERT_EQ(thread->attach(), Thread::kNew);
  for (int round = 0; round < 2; ++round) {
    const BackgroundCall join([&] { thread->join(); });
    EXPECT_FALSE(join.hasReturned());
    thread->detach();
    // Attaches again when the background join may not have returned yet, so the wait has to end
    // with the detach itself and not depend on a later look at the state.
    ASSERT_EQ(thread->attach(), Thread::kNew);
  }

  const std::jthread detacher([&] {
    const auto probe = SharedPtr<CallingThread>::make(&root, process);
    // The probe is turned away once term() has begun. Only then is `thread` detached, so term()
    // has to wait for an attached calling thread.
    EXPECT_TRUE(eventually([&] {
      probe->call([] {});
      return probe->isInterrupted();
    }));
    thread->detach();
  });
  root.term();
  EXPECT_FALSE(thread->isAlive());
}

TEST_F(RunningProcess, ProcessThreadKeepsTheProcessForItselfAndItsThreads) {
  ISemaphoreOneTimeImpl mayStartChild, mayEndChild;
  bool childEnded = false;
  auto thread = make_thread<ProcessThread>([&] {
    mayStartChild.wait();
    create_thread([&] {
      mayEndChild.wait();
      childEnded = current_process() == process;
    })->start();
  });
  thread->start();
  thread->start();
  // The ProcessThread holds the process, so this raises the end event but not death, and the body
  // can still create a thread in the process afterwards.
  root.term();
  mayStartChild.raise();
  thread->join();
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent));

  // Waits until this pointer is the last reference, so that the reset below really destroys the
  // thread. The destructor then blocks until the child has ended.
  ASSERT_TRUE(wait_unique(thread.get(), 60'000));
  BackgroundCall destruction([&] { thread.reset(); });
  EXPECT_FALSE(destruction.hasReturned());
  mayEndChild.raise();
  destruction.join();
  EXPECT_TRUE(childEnded);
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent, kProcessEndEvent, kProcessDeathEvent));
}

TEST_F(RunningProcess, DataOfAProcessThreadDiesBeforeTheProcessThatItHeldLast) {
  const Thread::TLSIndex index = Thread::allocTLS();
  auto thread = SharedPtr<ProcessThread>::make();
  const auto expectProcess = [&] {
    EXPECT_EQ(current_process(), process);
    EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent, kProcessEndEvent));
  };
  // Called when the TLS data is deleted. By then the thread's release of the process has raised a
  // second end event, but death has not come, so the data can still use the process.
  thread->setTLSValue(index, new Farewell(expectProcess));
  root.term();
  thread.reset();
  Thread::freeTLS(index);
}

TEST(Process, ThreadsSeeItsBodyEndWhileItWaitsForThem) {
  // The root process stops being alive when its body ends, while it still waits for this thread;
  // the thread can therefore see the change.
  const auto watchRoot = [] { EXPECT_TRUE(eventually([] { return !current_thread()->rootProcess()->isAlive(); })); };
  make_thread<Process>([&] { create_thread(watchRoot)->start(); })->start();
}

TEST(Process, StartRunsAWholeLifeOnTheCallingThread) {
  EndWatcher watcher;
  const auto host = make_thread<Process>([&] {
    watcher.watch();
    const auto nested = make_thread<Process>([] { ADD_FAILURE(); });
    // A process started inside another one does not run: its body is skipped and its state stays
    // kNew.
    nested->start();
    EXPECT_EQ(nested->state(), Thread::kNew);
  });
  host->start();
  EXPECT_THAT(watcher.events, ElementsAre(kProcessEndEvent, kProcessDeathEvent));
  EXPECT_EQ(host->state(), Thread::kFinished);
  EXPECT_TRUE(host->semaphore()->wait(0));
  EXPECT_EQ(current_process(), nullptr);
}

}  // namespace
}  // namespace vorn::test
