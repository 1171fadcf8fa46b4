/*
 * Checks promises, ready-made futures and group futures by what a consumer can observe. describe()
 * condenses the state of a future into a short text, which the tests compare with kOpen,
 * kSucceeded, kFailed and kCancelled. Continuations from logger() append their marks to the
 * fixture's log, so its text shows which of them ran and in what order. The promises a, b and c
 * supply the children of most groups, and MockFuture takes their place where a child must give
 * scripted answers.
 */
#include <cctype>
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/threads/future.h>
#include <vorn/threads/thread_exception.h>

#include "function_continuation.h"
#include "support/allocation_watch.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

class Result final : public Implements<Result, IUnknown> {};

/// Answers as it is told to, for what the module's own futures never do.
class MockFuture : public ImplementsOwned<MockFuture, IFuture> {
 public:
  MOCK_METHOD(bool, cancel, (), (override));
  MOCK_METHOD(bool, isCancelled, (), (override));
  MOCK_METHOD(bool, isDone, (), (override));
  MOCK_METHOD(bool, isSucceeded, (), (override));
  MOCK_METHOD(IExceptionObject*, error, (), (override));
  MOCK_METHOD(IUnknown*, get, (uint32_t), (override));
  MOCK_METHOD(IUnknown*, get, (), (override));
  MOCK_METHOD(void, removeContinuation, (IFutureContinuation*), (override));
  // Keeps the continuation instead of running it, so that the test decides when the child calls
  // back. Another one added later would replace it.
  void addContinuation(IFutureContinuation* added) override { continuation.reset(added); }

  InterfacePtr<IFutureContinuation> continuation;
};

class FutureTest : public ProcessTest {
 protected:
  /// All that a consumer can learn without waiting.
  std::string describe(IFuture* future) const {
    std::string text = future->isDone() ? "done" : "open";
    if (future->isSucceeded()) text += " succeeded";
    if (future->isCancelled()) text += " cancelled";
    if (future->error()) text += future->error() == error.get() ? " error" : " other-error";
    try {
      // The zero timeout keeps this from blocking: an open future throws at once, which kOpen
      // records as "throws-5". A null result differs from the fixture's result and so reads
      // "other-result".
      text += future->get(0) == result.get() ? " result" : " other-result";
    } catch (const ThreadException& exception) {
      text += " throws-" + std::to_string(static_cast<int>(exception.reason()));
      if (exception.inner() == error) text += "-with-cause";
    }
    return text;
  }

  // A promise takes a result only after start(), so both steps are needed here; if start() is
  // refused, setSucceeded() is not tried. setFailed() and cancel() need no start.
  bool succeed(const InterfacePtr<IPromise>& promise) const {
    return promise->start() && promise->setSucceeded(result.get());
  }

  // Each call makes a new continuation, so a test that wants to remove one or add it twice must
  // keep the pointer. It captures the fixture and must not run after the fixture is gone.
  InterfacePtr<IFutureContinuation> logger(char mark) {
    return make_continuation([this, mark](IFuture*) { log += mark; });
  }

  static constexpr auto kOpen = "open throws-5";
  static constexpr auto kSucceeded = "done succeeded result";
  static constexpr auto kFailed = "done error throws-3-with-cause";
  static constexpr auto kCancelled = "done cancelled throws-2";

  const InterfacePtr<IUnknown> result = make<Result>();
  const InterfacePtr<IExceptionObject> error = Exception(u"failure").object();
  // Must stay above `all`, whose initializer takes the futures of these three.
  const InterfacePtr<IPromise> a = create_promise(), b = create_promise(), c = create_promise();
  const FutureList all = {a->future(), b->future(), c->future()};
  std::string log;
};

TEST_F(FutureTest, PromiseAcceptsEachStepOnlyInItsState) {
  // Steps: (b)egin, (s)ucceed, (f)ail, (c)ancel; in capitals those that must be refused.
  const std::pair<std::string, const char*> cases[] = {
      {"S", kOpen},        {"bB", kOpen},         {"bsBSFC", kSucceeded}, {"fBSFC", kFailed},
      {"bfBSFC", kFailed}, {"cBSFC", kCancelled}, {"bcBSFC", kCancelled},
  };
  for (const auto& [steps, expected] : cases) {
    const InterfacePtr<IPromise> promise = create_promise();
    const auto take = [&](int step) {
      if (step == 'b') return promise->start();
      if (step == 's') return promise->setSucceeded(result.get());
      return step == 'f' ? promise->setFailed(error.get()) : promise->future()->cancel();
    };
    // Capitals sort before 'a' in ASCII, so the comparison is true just for the steps that must be
    // accepted. In "bsBSFC", b and s return true, the other four return false, and the future
    // still reads as succeeded.
    for (const char step : steps) EXPECT_EQ(take(std::tolower(step)), step >= 'a') << steps << ' ' << step;
    EXPECT_EQ(describe(promise->future()), expected) << steps;
  }
  EXPECT_EQ(query<IFuture>(a), a->future());
}

TEST_F(FutureTest, ReadyFuturesNeverChange) {
  // The ready cancelled future answers false to isDone(), unlike one cancelled through cancel(),
  // so its text begins with "open" and kCancelled does not fit.
  const std::pair<InterfacePtr<IFuture>, const char*> cases[] = {
      {create_succeeded_future(result.get()), kSucceeded},
      {create_succeeded_future(nullptr), "done succeeded other-result"},
      {create_failed_future(error.get()), kFailed},
      {create_cancelled_future(), "open cancelled throws-2"},
  };
  for (const auto& [future, expected] : cases) {
    EXPECT_FALSE(future->cancel());
    // The future is already complete, so the continuation runs during the call; four futures leave
    // four marks.
    future->addContinuation(logger('x').get());
    EXPECT_EQ(describe(future.get()), expected);
  }
  EXPECT_EQ(log, "xxxx");
  EXPECT_THROW(static_cast<void>(create_failed_future(nullptr)), IllegalArgumentException);
}

TEST_F(FutureTest, CompletionWakesEveryWaiter) {
  EXPECT_EQ(reason_raised<ThreadException>([&] { a->future()->get(5); }), ThreadError::Timeout);

  CountingSuspendMonitor monitor;
  BackgroundCall unlimited([&] {
    halvo::set_thread_suspend_monitor(&monitor);
    EXPECT_EQ(a->future()->get(), result.get());
    halvo::set_thread_suspend_monitor(nullptr);
  });
  BackgroundCall limited([&] { EXPECT_EQ(a->future()->get(UINT32_MAX), result.get()); });
  // Once the suspension is counted, the waiter is known to be blocked inside get(), so the
  // completion below has to wake it and not merely find a result ready.
  EXPECT_TRUE(eventually([&] { return monitor.suspensions == 1; }));
  EXPECT_EQ(monitor.resumptions, 0);
  EXPECT_FALSE(limited.hasReturned());

  succeed(a);
  unlimited.join();
  limited.join();
  EXPECT_EQ(monitor.resumptions, 1);
}

TEST_F(FutureTest, ContinuationsRunInOrderExceptThoseRemoved) {
  const auto first = logger('1'), repeated = logger('r'), late = logger('l');
  // From the added order 1 2 r 3 r 1 the two removals leave 2 3 1: no r runs, but one entry of
  // `first` does, in its later place. `late` is added after completion and runs at once, which
  // puts the l at the end.
  for (const auto& continuation : {first, logger('2'), repeated, logger('3'), repeated, first}) {
    a->future()->addContinuation(continuation.get());
  }
  a->future()->removeContinuation(repeated.get());
  a->future()->removeContinuation(first.get());
  EXPECT_EQ(log, "");
  succeed(a);
  a->future()->addContinuation(late.get());
  EXPECT_EQ(log, "231l");
}

// The module's own exception is swallowed and the next continuation still runs. The
// std::runtime_error leaves cancel() and ends the run, so mark 2 is missing, but the future stays
// cancelled.
TEST_F(FutureTest, OnlyForeignExceptionsOfAContinuationReachTheProducer) {
  IFuture* future = a->future();
  future->addContinuation(make_continuation([](IFuture*) { throw IllegalStateException(); }).get());
  future->addContinuation(logger('1').get());
  future->addContinuation(make_continuation([](IFuture*) { throw std::runtime_error(""); }).get());
  future->addContinuation(logger('2').get());
  EXPECT_THROW(future->cancel(), std::runtime_error);
  EXPECT_EQ(log, "1");
  EXPECT_EQ(describe(future), kCancelled);
}

TEST_F(FutureTest, ContinuationsAreReleasedWhetherOrNotTheyRan) {
  const AllocationWatch watch;
  // The promise is a temporary and dies uncompleted, so this continuation must be freed without
  // having run.
  create_promise()->future()->addContinuation(logger('n').get());
  a->future()->addContinuation(logger('y').get());
  succeed(a);
  EXPECT_EQ(log, "y");
  EXPECT_EQ(watch.balance(), 0);
}

TEST_F(FutureTest, FutureOutlivesAContinuationThatDropsIt) {
  InterfacePtr<IPromise> promise = create_promise();
  IFuture* future = promise->future();
  // Drops the test's reference to the promise in the middle of completion. The next continuation
  // still reads the future, so completion itself has to keep it alive; after cancel() the raw
  // pointer must not be used.
  future->addContinuation(make_continuation([&](IFuture*) { promise.reset(); }).get());
  future->addContinuation(make_continuation([&](IFuture* completed) { log = describe(completed); }).get());
  future->cancel();
  EXPECT_EQ(log, kCancelled);
}

TEST_F(FutureTest, GroupsTakeTheFirstOrTheLastOutcome) {
  const auto any = create_any_complete_group_future(all), every = create_all_complete_group_future(all);
  // The children finish in the order b, c, a. `any` takes its outcome from b and fails; `every`
  // waits for a and succeeds, although b failed and c was cancelled.
  every->addContinuation(make_continuation([&](IFuture* future) { log = describe(future); }).get());
  EXPECT_EQ(any->futures(), all);
  EXPECT_EQ(query<IFuture>(any), any.get());
  EXPECT_EQ(describe(any.get()), kOpen);

  b->setFailed(error.get());
  c->future()->cancel();
  EXPECT_EQ(describe(every.get()), kOpen);
  succeed(a);
  EXPECT_EQ(describe(any.get()), kFailed);
  EXPECT_EQ(log, kSucceeded);
}

TEST_F(FutureTest, GroupMayCompleteWhileItIsCreated) {
  const FutureList ready = {create_cancelled_future(), create_succeeded_future(result.get())};
  // Children that are already complete count in list order, so the first one decides `any` and the
  // last one decides `all`. An empty list completes at once with a null result, hence get(0)
  // returns instead of timing out.
  EXPECT_EQ(describe(create_any_complete_group_future(ready).get()), kCancelled);
  EXPECT_EQ(describe(create_all_complete_group_future(ready).get()), kSucceeded);
  EXPECT_EQ(create_any_complete_group_future({})->get(0), nullptr);
  EXPECT_EQ(create_all_complete_group_future({})->get(0), nullptr);
  EXPECT_THROW(static_cast<void>(create_all_complete_group_future({nullptr})), IllegalArgumentException);
}

TEST_F(FutureTest, CancellingAGroupCancelsItsOpenChildren) {
  succeed(a);
  // The success of a has already completed this group, so cancel() is refused and must leave b and
  // c open.
  EXPECT_FALSE(create_any_complete_group_future(all)->cancel());
  EXPECT_EQ(describe(b->future()), kOpen);

  const auto every = create_all_complete_group_future(all);
  // This group still waits for b and c, so cancel() works once and reaches them; the finished
  // child a keeps its result.
  EXPECT_TRUE(every->cancel());
  EXPECT_FALSE(every->cancel());
  EXPECT_EQ(describe(a->future()), kSucceeded);
  EXPECT_EQ(describe(b->future()), kCancelled);
  EXPECT_EQ(describe(every.get()), kCancelled);
}

TEST_F(FutureTest, GroupIsCancelledOnceEnoughChildrenAgreeThoughNoneHasCalledBack) {
  testing::NiceMock<MockFuture> child;
  EXPECT_CALL(child, cancel).WillOnce(testing::Return(false)).WillOnce(testing::Return(true));
  const auto group = create_any_complete_group_future({&child});
  EXPECT_FALSE(group->cancel());
  // The mock answers false to isDone() by default, so this call comes from a child that is not
  // done, and the group refuses it. The group stays open and can still be cancelled once the child
  // agrees.
  EXPECT_THROW(child.continuation->onComplete(&child), IllegalStateException);
  EXPECT_TRUE(group->cancel());
}

TEST_F(FutureTest, GroupMayBeDestroyedWhileAChildCompletes) {
  InterfacePtr<IGroupFuture> group;
  // Must be added before the group is created: continuations run in the order they were added, so
  // this one destroys the group before the group hears from a. The group then never completes, and
  // g is not logged.
  a->future()->addContinuation(make_continuation([&](IFuture*) { group.reset(); }).get());
  group = create_any_complete_group_future(all);
  group->addContinuation(logger('g').get());
  succeed(a);
  EXPECT_EQ(log, "");
}

TEST_F(FutureTest, DestroyedGroupLeavesNothingWithItsChildren) {
  const AllocationWatch watch;
  // The children stay open and outlive the group, so a zero balance shows that the group took its
  // continuations back from them.
  static_cast<void>(create_all_complete_group_future(all));
  EXPECT_EQ(watch.balance(), 0);
}

}  // namespace
}  // namespace vorn::test
