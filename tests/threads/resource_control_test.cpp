/*
 * Checks the memory limits, counters and stack budget kept in a thread's ThreadResourceControl
 * record. A limit is started under a GUID and counts from that moment; an allocation that takes it
 * past its tolerance is refused and written to the tech log. take() allocates a block of a chosen
 * weight, stat_of() reads the figures of one limit, and Handler copies the log entries into the
 * global `reports`. The fixture holds the record that a limit needs and empties `reports` before
 * each test.
 */
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/tech_log.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/scom/class_map.h>
#include <vorn/threads/long_time_callback.h>
#include <vorn/threads/resource_control.h>
#include <vorn/threads/thread.h>

#include "support/clocks.h"
#include "support/process_test.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr GUID kLimit = "5d0c7a52-8b1e-4f63-a0d4-3c9e61b7f280"_guid;
constexpr GUID kOtherLimit = "5d0c7a52-8b1e-4f63-a0d4-3c9e61b7f281"_guid;
constexpr uint64_t kNoLimit = UINT64_MAX;
// Each block counts for this many bytes more than was asked for: take(1100) requests 1084, and
// halvo_new(1) counts as 17.
constexpr int64_t kOverhead = 16;

/// Not WStrings, which would count against the limit under test.
std::vector<std::u16string> reports;

class Handler final : public Implements<Handler, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString& extra) override {
    reports.emplace_back(std::u16string_view(extra + u"|" + exception.descr()));
    // Thrown after the entry is stored, so the tests also show that a failing log does not change
    // how a refusal reaches the caller.
    if (extra == u"Bad alloc") throw Exception(u"The log is full");
  }
};

using Block = std::unique_ptr<void, decltype([](void* block) { halvo_delete(block); })>;

/// A block that counts as `weight` bytes; null if it is refused.
Block take(int64_t weight) { return Block(halvo_new_nothrow(static_cast<size_t>(weight - kOverhead))); }

// value() throws if the limit is not known, so this suits only limits that are running.
ThreadStat stat_of(const GUID& id = kLimit) { return resource_control_current(id).value(); }

ThreadStat question(void* handle, const GUID& id) {
  ThreadStat stat;
  stat.handle = handle;
  stat.id = id;
  // Values that tell whether a query filled in a field: a memory of -1 or a cpuTime of 1 means
  // that it was left alone.
  stat.memory = -1;
  stat.cpuTime = 1;
  return stat;
}

const ClassEntry<Handler> kHandlerClass{"8e2f4b17-60ad-4c35-9b7e-d1a3c5f09e42"_guid,
                                        {.categories = {ITechLogHandler::kIid}}};

class ResourceControlTest : public ProcessTest {
 protected:
  ResourceControlTest() { reports.clear(); }
  // The setting would outlast the test, so it is switched off here even if the test fails halfway.
  ~ResourceControlTest() override { setUseOnLongTimeCallback(false); }

  const ThreadResourceControl control;
};

// Without a record on the thread, start() returns null, allocations are not limited, and the
// remaining calls do nothing harmful.
TEST(NoResourceControlTest, NothingIsLimitedOrKnown) {
  EXPECT_EQ(resource_control_start(kLimit, 0, 0), nullptr);
  EXPECT_TRUE(take(1000));
  on_read(1);
  on_write(1);
  EXPECT_FALSE(resource_control_current(kLimit));
  EXPECT_TRUE(check_stack_overflow());
  resource_control_finish(kLimit);
}

TEST_F(ResourceControlTest, RefusesAndReportsTheFirstAllocationPastTheTolerance) {
  resource_control_start(kOtherLimit, kNoLimit, 0);
  resource_control_start(kLimit, 1000, 0);
  // A limit of 1000 tolerates a tenth more, so exactly 1100 still passes, and the block is freed
  // at once.
  EXPECT_TRUE(take(1100));
  const Block held = take(1089);
  // 1089 held and 17 for this block make 1106, past 1100. The refusal happens once: the 5000 bytes
  // below are granted.
  EXPECT_THROW(Block(halvo_new(1)), std::bad_alloc);
  EXPECT_TRUE(take(5000));
  EXPECT_THAT(reports, ElementsAre(u"Bad alloc|The limit on memory use has been exceeded: limit=1100, size=1106"));
}

TEST_F(ResourceControlTest, RefusedBlockCountsOnlyInThePeak) {
  resource_control_start(kLimit, 1000, 0);
  current_thread()->setSafeMode(u"extension", true);
  EXPECT_FALSE(take(1'000'000));
  EXPECT_LT(stat_of().memory, 100'000);
  EXPECT_LT(stat_of().safeMode.memory, 100'000);
  // The refused size reaches the peak, while the current figures of the limit and of the safe mode
  // leave it out.
  EXPECT_EQ(stat_of().peak, 1'000'000);
}

TEST_F(ResourceControlTest, RefusesAgainOnlyAfterAllLimitsWereFinished) {
  resource_control_start(kLimit, 5, 0);
  // A block of no bytes still counts as 16, above the limit of 5.
  EXPECT_FALSE(take(kOverhead));
  // Starting the limit anew without finishing it does not bring refusals back. That takes the
  // finish() below, which leaves no limit running.
  resource_control_start(kLimit, 5, 0);
  EXPECT_TRUE(take(100));
  resource_control_finish(kLimit);
  resource_control_start(kLimit, 1000, 0);
  // Adding the overhead to SIZE_MAX would wrap to a small number; the request must still be
  // refused.
  EXPECT_EQ(halvo_new_nothrow(SIZE_MAX), nullptr);
  EXPECT_EQ(reports.size(), 2U);
}

TEST_F(ResourceControlTest, HugeLimitIsNeverExceeded) {
  setUseOnLongTimeCallback(true);
  for (const uint64_t limit :
       {uint64_t{INT64_MAX} - 100, uint64_t{INT64_MAX} + 1, UINT64_MAX / 11 * 10 + 20, kNoLimit}) {
    resource_control_start(kLimit, limit, 0);
    const Block held = take(1000);
    EXPECT_TRUE(held) << limit;
    EXPECT_NO_THROW(long_time_callback()) << limit;
  }
}

TEST_F(ResourceControlTest, EachLimitCountsFromItsOwnStart) {
  const auto figures = [](const ThreadStat& stat) {
    return std::vector<int64_t>{stat.memory, stat.peak, int64_t(stat.read), int64_t(stat.written)};
  };
  void* handle = resource_control_start(kLimit, kNoLimit, 0);
  Block held = take(100);
  take(300);
  on_read(7);
  on_write(9);
  // The third argument is the memory already counted at the start, so this limit begins at 500 and
  // reaches a peak of 550. The first one keeps its earlier peak of 100 + 300.
  EXPECT_EQ(resource_control_start(kOtherLimit, kNoLimit, 500), handle);
  take(50);
  on_read(1);
  EXPECT_THAT(figures(stat_of()), ElementsAre(100, 400, 8, 9));
  EXPECT_THAT(figures(stat_of(kOtherLimit)), ElementsAre(500, 550, 1, 0));
  EXPECT_EQ(stat_of().handle, handle);

  // Starting a known limit again resets its figures. The block was counted before that, so freeing
  // it now takes memory to -100 while the peak stays at 0.
  resource_control_start(kLimit, kNoLimit, 0);
  held.reset();
  EXPECT_THAT(figures(stat_of()), ElementsAre(-100, 0, 0, 0));
  resource_control_finish(kLimit);
  EXPECT_FALSE(resource_control_current(kLimit));
}

TEST_F(ResourceControlTest, KeepsTenLimitsInTheirOrder) {
  const auto id = [](uint32_t number) {
    GUID result = kLimit;
    result.Data1 = number;
    return result;
  };
  // The eleventh start still returns a handle, but its limit is not kept.
  for (uint32_t i = 0; i < 11; ++i) EXPECT_NE(resource_control_start(id(i), 10'000 * (i + 1), 0), nullptr);
  for (const uint32_t finished : {0, 2, 99}) resource_control_finish(id(finished));
  for (uint32_t i = 0; i < 11; ++i) EXPECT_EQ(!resource_control_current(id(i)), i == 0 || i == 2 || i == 10) << i;

  EXPECT_FALSE(take(500'000));
  ASSERT_EQ(reports.size(), 1U);
  // With 0 and 2 finished, limit 1 is the first in order. Its 20,000 with a tenth added gives the
  // 22,000 in the report, although the block exceeds the others too.
  EXPECT_TRUE(reports[0].ends_with(u"limit=22000, size=500000"));
}

TEST_F(ResourceControlTest, OtherThreadsCanAskWhileTheRecordLives) {
  void* handle = nullptr;
  uint64_t threadId = 0;
  ISemaphoreOneTimeImpl started;
  std::atomic<bool> asked = false;
  std::jthread worker([&] {
    const ThreadResourceControl own;
    handle = resource_control_start(kLimit, kNoLimit, 500);
    threadId = Thread::getOSId();
    started.raise();
    while (!asked) {
      // Keeps changing the worker's record while the main thread reads it, so the query has to
      // cope with both at once.
      resource_control_start(kOtherLimit, kNoLimit, 0);
      take(100);
      resource_control_finish(kOtherLimit);
    }
  });
  started.wait();

  ThreadStat stat = question(handle, kLimit);
  resource_control_current(stat);
  // The worker's block of 100 may or may not exist at this moment, on top of the starting 500. The
  // plain query leaves cpuTime alone.
  EXPECT_THAT(stat.memory, testing::AnyOf(500, 600));
  EXPECT_EQ(stat.cpuTime, 1U);

  stat = question(handle, kNullGuid);
  EXPECT_TRUE(eventually([&] {
    resource_control_current_with_cpu_time(stat, threadId);
    return stat.cpuTime > 1;
  }));
  resource_control_current_with_cpu_time(stat, INT32_MAX / 16);
  EXPECT_EQ(stat.cpuTime, 0U);
  EXPECT_EQ(stat.memory, -1);

  asked = true;
  worker.join();
  // The record died with its thread, so the old handle finds nothing and neither field is filled
  // in, even with the id of a live thread.
  stat = question(handle, kLimit);
  resource_control_current_with_cpu_time(stat, Thread::getOSId());
  EXPECT_EQ(stat.memory, -1);
  EXPECT_EQ(stat.cpuTime, 1U);
}

TEST_F(ResourceControlTest, SumsSafeModePeriodsByName) {
  static HandClock clock;
  clock.milliseconds = UINT32_MAX - 5;
  const platform::ClockOverride replaced(clock);
  std::vector<Block> kept;
  const auto period = [&](const WString& name) {
    current_thread()->setSafeMode(name, true);
    // The block is kept, so its 100 bytes stay in the period's sum. The read of 1000 below comes
    // after the mode has ended and belongs to no period.
    kept.push_back(take(100));
    on_read(2);
    on_write(3);
    clock.milliseconds += 40;
    current_thread()->setSafeMode({}, false);
    on_read(1000);
  };

  period(u"unmeasured");
  resource_control_start(kLimit, kNoLimit, 0);
  // Leaving a mode that was not entered adds no entry to the totals.
  current_thread()->setSafeMode(u"never entered", false);
  for (const char16_t* name : {u"a", u"b", u"a"}) period(name);
  current_thread()->setSafeMode(u"open", true);
  on_write(5);

  ThreadStat stat = stat_of();
  EXPECT_EQ(stat.safeModeName, u"open");
  EXPECT_EQ(stat.safeMode.read, 0U);
  EXPECT_EQ(stat.safeMode.written, 5U);
  EXPECT_EQ(stat.safeModeTotals.size(), 2U);
  // Two periods named "a" give 2 × 100 bytes, 2 × 2 read, 2 × 3 written and 2 × 40 ms. The open
  // period and the one before the limit started are not among the totals.
  EXPECT_THAT(stat.safeModeTotals[u"a"].counters, testing::FieldsAre(200, 4, 6, 80, testing::_));
  EXPECT_EQ(stat.safeModeTotals[u"b"].name, u"b");
}

TEST_F(ResourceControlTest, LongOperationsAreStoppedAtTheLimitItself) {
  resource_control_start(kLimit, 1000, 0);
  const Block held = take(1000);
  setUseOnLongTimeCallback(true);
  // Exactly at the limit the callback passes. The next block makes 1050, which an allocation may
  // reach within the tolerance of 1100 but the callback rejects.
  long_time_callback();
  const Block more = take(50);
  setUseOnLongTimeCallback(false);
  long_time_callback();
  EXPECT_THAT(reports, IsEmpty());

  setUseOnLongTimeCallback(true);
  // Disabling long-time callbacks does not switch off this check. Unlike a refused allocation, it
  // throws and reports each time.
  const LongTimeTempDisabler disabler;
  EXPECT_THROW(long_time_callback(), ContextException);
  EXPECT_THROW(long_time_callback(), ContextException);
  EXPECT_THAT(reports, testing::Each(u"ContextException|The limit on memory use has been exceeded"));
  EXPECT_EQ(reports.size(), 2U);

  // 1050 + 100 passes 1100 and is refused; after that refusal the callback no longer throws.
  EXPECT_FALSE(take(100));
  EXPECT_NO_THROW(long_time_callback());
}

TEST_F(ResourceControlTest, RefusalCanBeReportedFromInsideWhatTheReportNeeds) {
  // Raises the limit by 20 a pass, so that the refusal strikes at one point after another along
  // the way, until the exception can be built without one.
  for (uint64_t limit = 0;; limit += 20) {
    // Together with the fresh process this makes each pass load the text anew; what an earlier
    // pass left cached would not be allocated again.
    own_resource_bundle().cleanup();
    const TestProcess fresh;
    reports.clear();
    resource_control_start(kLimit, limit, 0);
    try {
      static_cast<void>(Exception(load_own_wstring("IDS_ERROR_SAFEMODE")).object());
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(reports.size(), 1U) << limit;
    }
    resource_control_finish(kLimit);
    if (reports.empty()) break;
  }
}

/// Recurses, a kilobyte or more at a time, while `condition` holds; then calls `atBottom`.
[[gnu::noinline]] void descend(const std::function<bool()>& condition, const std::function<void()>& atBottom) {
  // The volatile write keeps the compiler from dropping the stack block.
  static_cast<volatile char*>(__builtin_alloca(1024))[0] = 0;
  condition() ? descend(condition, atBottom) : atBottom();
  // A write after the call prevents a tail call, which would reuse the frame instead of using up
  // the stack.
  static_cast<volatile char*>(__builtin_alloca(1))[0] = 0;
}

TEST_F(ResourceControlTest, StackBudgetEndsWithRoomToSpare) {
  run_concurrently(1, [](int) {
    int levels = 0;
    const ThreadResourceControl outer;
    descend([&] { return ++levels > 0 && check_stack_overflow(); },
            [] {
              // A record made this deep has no budget at all.
              const ThreadResourceControl inner;
              int more = 0;
              // Goes 100 levels, at least 100 KB, below the point where the budget ended, to show
              // that stack remains there for real work.
              descend([&] { return ++more < 100; }, [] { EXPECT_FALSE(check_stack_overflow()); });
            });
    EXPECT_GT(levels, 100);
  });
}

}  // namespace
}  // namespace vorn::test
