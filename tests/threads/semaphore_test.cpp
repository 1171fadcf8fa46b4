/*
 * Checks the semaphore kinds by what a wait returns after a given series of raises: automatic
 * reset, one-time, named and counted. Most waits have a limit of 0 and so only ask for the present
 * state, and a wait that succeeds on an automatically reset semaphore also uses up the raise. The
 * order of the expectations therefore matters.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vorn/errors/exceptions.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/semaphore.h>

#include "support/waiting.h"

namespace vorn::test {
namespace {

// The process id keeps test programs that run side by side apart. Calls within one process return
// the same name, so a test must release its semaphores before the next one uses it. The slash, the
// backslash and the Cyrillic letters must not upset the mapping to a system object.
WString unique_name() {
  WString name;
  current_pid(name);
  name += u"/Global\\событие";
  return name;
}

TEST(Semaphore, EachRaiseReleasesOneWaiter) {
  ISemaphoreImpl semaphore;
  std::atomic<int> passed = 0;
  const auto waiter = [&] {
    semaphore.wait();
    ++passed;
  };
  const BackgroundCall waiters[] = {BackgroundCall(waiter), BackgroundCall(waiter), BackgroundCall(waiter)};
  semaphore.raise();
  EXPECT_TRUE(eventually([&] { return passed > 0; }));
  // The raise was used up by the one waiter that passed, so nothing is left for this thread.
  EXPECT_FALSE(semaphore.wait(5));
  EXPECT_EQ(passed, 1);

  // Two raises in a row are not merged while two threads wait.
  semaphore.raise();
  semaphore.raise();
}

TEST(Semaphore, RaisesWithoutAWaiterCountAsOne) {
  ISemaphoreImpl semaphore;
  // A second object on the same event. It takes the single raise that the two were merged into,
  // and the original then finds nothing.
  ISemaphoreBaseImpl sameEvent(semaphore.eventHandle());
  semaphore.raise();
  semaphore.raise();
  EXPECT_TRUE(sameEvent.wait(0));
  EXPECT_FALSE(semaphore.wait(0));
}

TEST(Semaphore, OneTimeStaysRaised) {
  ISemaphoreOneTimeImpl semaphore;
  EXPECT_FALSE(semaphore.wait(1));
  const BackgroundCall first([&] { semaphore.wait(); });
  const BackgroundCall second([&] { EXPECT_TRUE(semaphore.wait(-1)); });
  semaphore.raise();
  EXPECT_TRUE(semaphore.wait(0));
  EXPECT_TRUE(semaphore.wait(0));
}

TEST(Semaphore, WaitsAreReportedToTheThreadsMonitor) {
  CountingSuspendMonitor monitor;
  halvo::IThreadSuspendMonitor* const previous = halvo::set_thread_suspend_monitor(&monitor);
  ISemaphoreImpl().wait(0);
  // The monitor lives on this stack, so it must be taken out before the test returns.
  halvo::set_thread_suspend_monitor(previous);
  EXPECT_EQ(monitor.suspensions, 1);
  EXPECT_EQ(monitor.resumptions, 1);
}

TEST(NamedSemaphore, IsRaisedFromAnotherProcess) {
  const WString name = unique_name();
  // Created before the fork, because the child opens an existing semaphore and does not make one.
  INamedSemaphoreImpl created(name, false);
  const pid_t child = fork();
  if (child == 0) {
    INamedSemaphoreImpl(name, true).raise();
    // Leaves the child at once, so that it neither runs the remaining tests nor the parent's exit
    // handlers.
    _exit(0);
  }
  EXPECT_TRUE(created.wait(60'000));
  waitpid(child, nullptr, 0);
}

TEST(NamedSemaphore, OpenedOneOnlyRaisesAndTheNameDiesWithItsLastHolder) {
  const WString name = unique_name();
  // Passing true opens only what exists. Nobody holds the name yet, so there is no event.
  EXPECT_EQ(INamedSemaphoreImpl(name, true).eventHandle(), nullptr);
  {
    INamedSemaphoreImpl created(name, false);
    INamedSemaphoreImpl opened(name, true);
    opened.raise();
    EXPECT_FALSE(opened.wait(0));
    // Passing false for a name in use joins the same event: this one takes the raise, and
    // `created` then finds none.
    EXPECT_TRUE(INamedSemaphoreImpl(name, false).wait(0));
    EXPECT_FALSE(created.wait(0));
    // Left pending on purpose. The semaphore made under this name after the block must not inherit
    // it.
    opened.raise();
  }
  EXPECT_EQ(INamedSemaphoreImpl(name, true).eventHandle(), nullptr);
  EXPECT_FALSE(INamedSemaphoreImpl(name, false).wait(0));
}

TEST(NamedSemaphore, LongNamesDifferUpToTheirLastCharacter) {
  // In UTF-8 the 200 letters alone take 400 bytes, more than the 255 that a Linux file name may
  // have. If names were simply cut off, both semaphores would be the same one.
  const WString stem = unique_name() + WString(std::u16string(200, u'я'));
  INamedSemaphoreImpl first(stem + u"1", false), second(stem + u"2", false);
  INamedSemaphoreImpl(stem + u"1", true).raise();
  EXPECT_FALSE(second.wait(0));
  EXPECT_TRUE(first.wait(0));
}

TEST(NamedSemaphore, EmptyNameIsSharedWithNobody) {
  INamedSemaphoreImpl first(u"", false), second(u"", false);
  first.raise();
  EXPECT_FALSE(second.wait(0));
  EXPECT_TRUE(first.wait(0));
  EXPECT_EQ(INamedSemaphoreImpl(u"", true).eventHandle(), nullptr);
}

TEST(CountedSemaphore, IsOpenWhileAboveZero) {
  CountedSemaphore semaphore;
  EXPECT_FALSE(semaphore.wait(0));
  BackgroundCall waiter([&] { EXPECT_TRUE(semaphore.wait(-1)); });
  semaphore.incrementCounter();
  waiter.join();
  // Waiting does not lower the counter: with the counter at 1, this wait and the next both pass.
  EXPECT_TRUE(semaphore.wait(0));
  EXPECT_TRUE(semaphore.wait(0));
  semaphore.decrementCounter();
  try {
    semaphore.decrementCounter();
    ADD_FAILURE() << "went below zero";
  } catch (const IllegalStateException& error) {
    EXPECT_NE(error.descr().view().find(u"\n[vornmod - "), std::u16string_view::npos);
  }
}

TEST(CountedSemaphore, RacingDecrementsNeverGoBelowZero) {
  constexpr int kCount = 20'000;
  CountedSemaphore semaphore;
  for (int i = 0; i < kCount; ++i) semaphore.incrementCounter();
  std::atomic<int> taken = 0;
  run_concurrently(4, [&](int) {
    try {
      // `taken` grows only after a decrement that did not throw. The loop condition is a bound for
      // the case that none ever throws: the count would then pass 20,000 and fail the test.
      for (; taken <= kCount; ++taken) semaphore.decrementCounter();
    } catch (const IllegalStateException&) {
    }
  });
  EXPECT_EQ(taken, kCount);
}

}  // namespace
}  // namespace vorn::test
