/*
 * Checks the thread object itself: its life cycle, the settings it overrides, its thread-local
 * data and security context, and the alternate signal stack. Tests that need a process use the
 * ThreadTest fixture. The others work on bare Thread objects that are never started, or on plain
 * system threads. Small helpers such as Interceptor and Farewell record what happened, and the
 * tests read them after a join or an explicit clear.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <vorn/base/scope_exit.h>
#include <vorn/calendar/date.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/errors/exceptions.h>
#include <vorn/locale/locale.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/alias.h>
#include <vorn/threads/crash_readiness.h>
#include <vorn/threads/create_thread.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/security_context.h>
#include <vorn/threads/thread_exception.h>
#include <vorn/threads/thread_token.h>

#include "function_thread.h"
#include "support/clocks.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

using ThreadTest = ProcessTest;

class Interceptor final : public ImplementsAggregatable<Interceptor, IThreadBodyInterceptor> {
 public:
  // One flag per system thread, so a body sees it set only if runBody() is active further up on
  // its own stack.
  static inline thread_local bool isAroundBody = false;

  void runBody(Thread* thread) override {
    // Resets the flag even if run() throws. Pool workers are used again, and a flag left behind
    // would make a later body look intercepted.
    const ScopeExit after([] { isAroundBody = false; });
    isAroundBody = true;
    thread->run();
  }
};

constexpr GUID kInterceptorClsid = "0d0f7c53-5f0b-4c0e-9a57-3d1c6e2b8a41"_guid;
const ServiceEntry<Interceptor, IThreadBodyInterceptor> kInterceptorClass{kInterceptorClsid};

TEST_F(ThreadTest, BodyRunsThroughTheInterceptorServiceIfThereIsOne) {
  for (const bool intercepted : {true, false}) {
    // Starts as the opposite of what is expected, so a body that did not run at all fails the test
    // too.
    bool wasInside = !intercepted;
    const auto thread = create_thread([&] { wasInside = Interceptor::isAroundBody; });
    thread->start();
    thread->join();
    EXPECT_EQ(wasInside, intercepted);
    // Takes the service away after the first round, so the second one runs without an interceptor.
    process().revokeService(kInterceptorClsid);
  }
}

TEST_F(ThreadTest, CapturesAreReleasedWhenTheBodyReturns) {
  const auto captured = std::make_shared<int>();
  const auto thread = create_thread([captured] {});
  // Joining a thread that was never started returns at once and leaves the body in place. The two
  // owners are the test and the stored body.
  thread->join();
  EXPECT_EQ(captured.use_count(), 2);
  thread->start();
  thread->join();
  // The thread object still exists here, so the capture went with the end of the body and not with
  // the thread.
  EXPECT_EQ(captured.use_count(), 1);
}

TEST_F(ThreadTest, InterruptIsSeenOnceByTheBody) {
  const auto thread = create_thread([] {
    while (!Thread::interrupted()) Thread::yield();
    // Thread::interrupted() has cleared the flag as it reported it. The interrupt may even come
    // before the body begins, since the flag stays set until it is asked for.
    EXPECT_FALSE(current_thread()->isInterrupted());
  });
  thread->start();
  thread->interrupt();
  thread->join();
}

TEST_F(ThreadTest, ThreadsWithoutAThreadObjectCanJoinButNotStart) {
  ISemaphoreOneTimeImpl mayEnd;
  const auto running = create_thread([&] { mayEnd.wait(); });
  running->start();
  const BackgroundCall foreign([&] {
    const auto refused = create_thread([] { ADD_FAILURE(); });
    refused->start();
    EXPECT_EQ(refused->state(), Thread::kEndedEarly);
    EXPECT_TRUE(refused->isInterrupted());
    // The semaphore of a refused thread is raised, so that a join on it does not hang.
    EXPECT_TRUE(refused->semaphore()->wait(0));
    running->join();
    EXPECT_EQ(running->state(), Thread::kFinished);
  });
  mayEnd.raise();
}

TEST_F(ThreadTest, JoinWaitsThroughTheCallersThreadObject) {
  struct UiThread : Thread {
    void wait(Thread* other) override {
      // The body succeeds only if it is interrupted, and nothing else here does that. So the test
      // passes only if join() calls wait() on the caller's own thread object.
      other->interrupt();
      Thread::wait(other);
    }
  } caller;
  const auto thread = create_thread([] { EXPECT_TRUE(eventually(Thread::interrupted)); });
  thread->start();
  const ThreadAttach attach(&caller, &process());
  thread->join();
}

TEST_F(ThreadTest, OverridesHideTheSettingsOfTheProcess) {
  Thread thread;
  thread.setResourceLocale(Locale(u"ru_RU"));
  thread.setBeginningOfCentury(1900);
  EXPECT_EQ(thread.getResourceLocale(), Locale(u"ru_RU"));
  EXPECT_EQ(thread.getBeginningOfCentury(), 1900);
  // The override stays with the thread, and the process keeps its own value.
  EXPECT_EQ(rootProcess().getResourceLocale(), Locale(u"en_US"));

  thread.resetResourceLocale();
  thread.resetBeginningOfCentury();
  // After a reset the thread shows the values of the process again.
  EXPECT_EQ(thread.getResourceLocale(), Locale(u"en_US"));
  EXPECT_EQ(thread.getBeginningOfCentury(), 1950);
}

TEST_F(ThreadTest, DateIsTheWholeSecondInTheThreadsZone) {
  // In milliseconds since 1970: 1,000,000,000 whole seconds give 01:46:40, and the remaining 999
  // ms are dropped, not rounded up. Tokyo is nine hours ahead.
  const StoppedClock clock(1'000'000'000'999);
  EXPECT_EQ(current_thread_date(), Date(2001, 9, 9, 1, 46, 40));
  rootProcess().setTimeZone(TimeZone(u"Asia/Tokyo"));
  EXPECT_EQ(current_thread_date(), Date(2001, 9, 9, 10, 46, 40));
}

TEST_F(ThreadTest, MillisecondClockFollowsUniversalTime) {
  const auto expected = static_cast<uint32_t>(current_thread_date().getTicks() / 10);
  // Both values wrap at 2^32, after about 49.7 days. The unsigned difference read as signed stays
  // small across the wrap: 5 - 4,294,967,290 gives 11. The tolerance of 10 s also covers the
  // fraction that the date has dropped.
  EXPECT_NEAR(static_cast<int32_t>(get_milliseconds() - expected), 0, 10'000);
}

TEST_F(ThreadTest, SafeModeForbidsWhatAsks) {
  rootProcess().setSafeMode(u"extension", true);
  EXPECT_EQ(rootProcess().getSpName(), u"extension");
  EXPECT_THROW(throw_if_safe_mode_ctor(), CtorException);
  EXPECT_THROW(throw_if_safe_mode_context(), ContextException);

  rootProcess().setSafeMode(u"extension", false);
  EXPECT_EQ(rootProcess().getSpName(), u"");
  EXPECT_NO_THROW(throw_if_safe_mode_ctor());
}

TEST_F(ThreadTest, ExceptionKeepsItsReasonAndTextThroughItsObject) {
  EXPECT_EQ(ThreadException().descr(), u"");
  EXPECT_EQ(ThreadException(ThreadError::Timeout).descr(), u"The wait timed out");
  // Rethrowing through the object must keep the concrete type, or the reason would be lost. The
  // detail follows the reason's text on a line of its own.
  const auto error = caught<ThreadException>([] { ThreadException(ThreadError::Timeout, u"5 s").object()->rethrow(); });
  EXPECT_EQ(error.reason(), ThreadError::Timeout);
  EXPECT_EQ(error.descr(), u"The wait timed out\n5 s");
}

TEST_F(ThreadTest, TokenHasNothingToCapture) {
  const auto token = create_instance<IThreadToken>(kThreadTokenClsid);
  ASSERT_TRUE(token);
  EXPECT_FALSE(token->capture());
}

TEST(Thread, SecurityContextIsACopy) {
  Thread thread;
  const ExecModuleSecurityContext* const initial = thread.getExecModuleSecurityContext();
  EXPECT_FALSE(initial->isGuarded());

  ExecModuleSecurityContext context;
  context.moduleName = u"Report";
  thread.setExecModuleSecurityContext(&context);
  context.moduleName = u"Other";
  // Hands the thread its own stored context, so the setter must not destroy the old one before it
  // has copied it. The change to `context` one line above must not show either.
  thread.setExecModuleSecurityContext(thread.getExecModuleSecurityContext());
  EXPECT_EQ(thread.getExecModuleSecurityContext()->moduleName, u"Report");

  // The copy belongs to the thread's local data, so clearing that brings back the initial context.
  thread.clearTLSData();
  EXPECT_EQ(thread.getExecModuleSecurityContext(), initial);
}

TEST(ThreadLocalData, ReusedSlotDoesNotShowOldData) {
  Thread thread;
  int deleted = 0;
  const Thread::TLSIndex old = Thread::allocTLS();
  thread.setTLSValue(old, new Farewell([&] { ++deleted; }));
  // Storing the same pointer again must not delete it, while a different one deletes its
  // predecessor.
  thread.setTLSValue(old, thread.getTLSValue(old));
  EXPECT_EQ(deleted, 0);
  thread.setTLSValue(old, new Farewell([&] { ++deleted; }));
  EXPECT_EQ(deleted, 1);
  Thread::freeTLS(old);

  const Thread::TLSIndex reused = Thread::allocTLS();
  EXPECT_EQ(reused.slot, old.slot);
  // The slot number is the same, so the index has to carry more than the slot to tell its new use
  // from the old one. The old data does not show and has been deleted by now.
  EXPECT_EQ(thread.getTLSValue(reused), nullptr);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(thread.getTLSValue(Thread::TLSIndex()), nullptr);
  Thread::freeTLS(reused);
}

TEST(ThreadLocalData, SlotFreedLastIsHandedOutFirst) {
  // More than the program ever holds at once, so that the last of them are new slots at the top.
  constexpr size_t kHeld = 64;
  std::vector<Thread::TLSIndex> held(kHeld);
  for (Thread::TLSIndex& index : held) index = Thread::allocTLS();
  // Freed in order, the last ones lower the counter onto slots that were freed just before.
  for (const Thread::TLSIndex& index : held) Thread::freeTLS(index);

  const Thread::TLSIndex freed = Thread::allocTLS();
  Thread::freeTLS(freed);
  const Thread::TLSIndex next = Thread::allocTLS();
  // A freed slot goes to the very next caller, even where the free list still holds others.
  EXPECT_EQ(next.slot, freed.slot);
  Thread::freeTLS(next);
}

TEST(ThreadLocalData, DataStoredByADestructorIsDeletedToo) {
  const Thread::TLSIndex low = Thread::allocTLS();
  const Thread::TLSIndex high = Thread::allocTLS();
  // Tries both directions. A single pass over the slots would miss data that a destructor stores
  // in a slot already passed, and that happens in just one of the two.
  for (const auto& [first, second] : {std::pair(low, high), std::pair(high, low)}) {
    Thread thread;
    bool deleted = false;
    const auto storeAnother = [&, index = second] { thread.setTLSValue(index, new Farewell([&] { deleted = true; })); };
    thread.setTLSValue(first, new Farewell(storeAnother));
    // Cleared by hand, because `deleted` and `storeAnother` go out of scope before `thread` does
    // and the destructors still use them.
    thread.clearTLSData();
    EXPECT_TRUE(deleted);
  }
  Thread::freeTLS(low);
  Thread::freeTLS(high);
}

TEST(Thread, WaitUniqueGivesUpWhileAnotherReferenceLives) {
  const auto thread = SharedPtr<Thread>::make();
  EXPECT_TRUE(wait_unique(thread.get(), 0));
  const SharedPtr<Thread> other = thread;
  // A limit of 0 only asks: true for a sole owner, false as soon as `other` shares the thread.
  EXPECT_FALSE(wait_unique(thread.get(), 0));
}

TEST(Thread, StackReserveOnlyGrows) {
  // A thread of its own, so the reserve does not affect the stack settings of the test's thread.
  std::jthread([] {
    constexpr uint32_t kLarge = 1 << 20;
    ReserveThreadStackMemory reserve(kLarge);
    EXPECT_NE(reserve.StackMemoryRezerved(), 0);
    for (uint32_t bytes : {4096U, 0U}) {
      reserve.reserve(&bytes);
      // The argument is also the result: asking for 4096 or 0 bytes reports the 1,048,576 that are
      // already reserved.
      EXPECT_EQ(bytes, kLarge);
    }
  }).join();
}

TEST(Thread, AHandlerThatOutgrowsTheStackReserveFaultsInsteadOfWritingBelowIt) {
  std::jthread([] {
    // With a null first argument, sigaltstack() changes nothing and just reports the current
    // alternate stack.
    stack_t stack{};
    ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
    // A sanitizer gives every thread a stack of its own, which the reserve then uses.
    if ((stack.ss_flags & SS_DISABLE) == 0) GTEST_SKIP() << "the thread was born with an alternate stack";
    const ReserveThreadStackMemory reserve(ReserveThreadStackMemory::kStandardSize);
    ASSERT_NE(reserve.StackMemoryRezerved(), 0);
    ASSERT_EQ(sigaltstack(nullptr, &stack), 0);
    ASSERT_GE(stack.ss_size, size_t{ReserveThreadStackMemory::kStandardSize});
    // Reading through the kernel turns an unreadable address into an error result, where a direct
    // read would end the program with a signal.
    const auto readable = [](const void* address) {
      char byte = 0;
      iovec local{&byte, 1};
      iovec remote{const_cast<void*>(address), 1};
      return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1;
    };
    const auto* low = static_cast<const char*>(stack.ss_sp);
    EXPECT_TRUE(readable(low));
    // Stacks grow downwards, so an overflow first touches the byte below the lowest one. It must
    // be unmapped or protected for the handler to fault there.
    EXPECT_FALSE(readable(low - 1));
  }).join();
}

TEST(Alias, GoesByTheFirstTwoLetters) {
  for (const char16_t* code : {u"ru", u"RU_ru", u"rUssian", u"uk", u"ka", u"kk_KZ"}) {
    // Case and anything after the second letter do not matter, so RU_ru and rUssian both count as
    // ru. Some other languages share this alias.
    EXPECT_EQ(get_alias(code), kRussianAlias);
  }
  // Codes shorter than two letters and a null pointer get the English alias, as do other codes
  // such as be.
  for (const char16_t* code : {u"en", u"r", u"", u"be", static_cast<const char16_t*>(nullptr)}) {
    EXPECT_EQ(get_alias(code), kEnglishAlias);
  }
}

}  // namespace
}  // namespace vorn::test
