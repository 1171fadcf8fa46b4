/*
 * Checks the reports on tracked objects that outlive a period. start_leaks() opens a period, and
 * the outermost finish_leaks() sends the collector a text naming the objects made within it that
 * still live. Collector supplies the stack text and the period key for each creation and stores
 * the reports and events that it receives. A test sets collector.stack and collector.period before
 * the leak() that they are to describe, then compares what finish() returns.
 */
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/threads/leaks.h>

#include "support/process_test.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

// The address of the thread serves as the key, so a null period, which means the global one, gives
// 0.
uint64_t key_of(const Thread* period) { return reinterpret_cast<uintptr_t>(period); }

struct Collector final : ImplementsOwned<Collector, IMemoryLeaksInfo> {
  void describeCreation(WString& stackText, uint64_t& periodKey) override {
    stackText = stack;
    periodKey = key_of(period);
  }

  void report(const WString& text, uint64_t periodKey) override {
    // Tracked objects of the collector's own, in every bucket, must not meet a lock that is held.
    std::array<LeaksCounter, 1024> own;
    for (LeaksCounter& counter : own) counter.setTerm(u"Own", nullptr);
    reports.emplace_back(text, periodKey);
  }

  void onEvent(Thread* eventPeriod, MemoryLeaksEvents event) override { events.emplace_back(eventPeriod, event); }

  WString stack = u"here";
  Thread* period = nullptr;
  std::vector<std::pair<WString, uint64_t>> reports;
  std::vector<std::pair<Thread*, MemoryLeaksEvents>> events;
};

class LeaksTest : public ProcessTest {
 protected:
  LeaksTest() { set_leaks_collection(&collector); }
  // The body runs before the members are destroyed, so the collection lets go of the collector
  // while it still exists.
  ~LeaksTest() override { set_leaks_collection(nullptr); }

  /// Reports list the objects in the order of these calls.
  void leak(const char16_t* english, const char16_t* russian = nullptr) {
    // Uses every eighth of the 1024 slots, so a test can leak 128 objects before at() throws. The
    // second leak lands in objects[8].
    objects.at(8 * leaked++).setTerm(english, russian);
  }

  auto finish(Thread* period) {
    finish_leaks(period);
    // Empties the list as well, so the next call returns just the reports that came after this
    // one.
    return std::exchange(collector.reports, {});
  }

  Collector collector;
  Thread first, second;
  // The alignment fixes the low ten bits of each slot's address, whatever place the fixture gets
  // in memory.
  alignas(1024) std::array<LeaksCounter, 1024> objects;
  size_t leaked = 0;
};

TEST_F(LeaksTest, OutermostFinishReportsWhatWasMadeSinceTheOutermostStartAndStillLives) {
  leak(u"Earlier");
  start_leaks(nullptr);
  const char16_t* names[] = {u"Destroyed", u"Удалён"};
  { const LeaksCounter destroyed(names); }
  collector.stack = u"\r\nline 1\nline 2\n\n";
  leak(u"Array");
  // objects[8] is the slot just named Array. The report still says Array, so a second setTerm()
  // does not replace the recorded name.
  objects[8].setTerm(u"Renamed", nullptr);
  start_leaks(nullptr);
  // A stack text of nothing but line breaks keeps the object out of the report. Around a real
  // stack, as with Array, the outer line breaks are trimmed.
  collector.stack = u"\r\n";
  leak(u"Nowhere");
  collector.stack = u"there";
  collector.period = &first;
  leak(u"Map");

  EXPECT_THAT(finish(nullptr), IsEmpty());
  EXPECT_THAT(finish(nullptr), ElementsAre(Pair(u"\nArray:\nline 1\nline 2\n\nMap:\nthere\n", 0)));
  leak(u"Later");
  EXPECT_THAT(finish(nullptr), IsEmpty());
}

TEST_F(LeaksTest, ThreadPeriodsSeeOnlyTheirOwnRecords) {
  collector.period = &second;
  start_leaks(&second);
  leak(u"Second");
  collector.period = &first;
  // Recorded for `first` before its period starts, so it must not be reported. The nested start
  // below does not discard "First", which was made after the outermost one.
  leak(u"Stale");
  start_leaks(&first);
  leak(u"First");
  start_leaks(&first);

  EXPECT_THAT(finish(&first), IsEmpty());
  EXPECT_THAT(finish(&first), ElementsAre(Pair(u"\nFirst:\nhere\n", key_of(&first))));
  EXPECT_THAT(finish(&second), ElementsAre(Pair(u"\nSecond:\nhere\n", key_of(&second))));
}

TEST_F(LeaksTest, GlobalPeriodEndsTheOthersAtItsStartAndAtItsFinish) {
  collector.period = &first;
  start_leaks(&first);
  // Ends the period of `first`, so its finish yields nothing even though A was recorded with that
  // key.
  start_leaks(nullptr);
  leak(u"A");
  EXPECT_THAT(finish(&first), IsEmpty());
  start_leaks(&first);
  finish(nullptr);
  leak(u"B");
  EXPECT_THAT(finish(&first), IsEmpty());
}

TEST_F(LeaksTest, NamesFollowTheScriptLanguageOfTheReportingThread) {
  process().setScriptVariant(1);
  start_leaks(nullptr);
  leak(u"Array", u"Массив");
  // Has no Russian name, so the English one is used even under the Russian script variant.
  leak(u"UUID");
  EXPECT_THAT(finish(nullptr), ElementsAre(Pair(u"\nМассив:\nhere\n\nUUID:\nhere\n", 0)));

  // Takes the thread out of the process for the rest of the test; without a process the English
  // names apply.
  const ThreadAttach outside(nullptr, nullptr);
  start_leaks(nullptr);
  leak(u"Array", u"Массив");
  EXPECT_THAT(finish(nullptr), ElementsAre(Pair(u"\nArray:\nhere\n", 0)));
}

TEST_F(LeaksTest, LongReportComesInNumberedPieces) {
  start_leaks(nullptr);
  collector.stack = WString(std::u16string(10'000'000, u'x'));
  leak(u"Long");
  collector.stack = u"here";
  leak(u"Short");
  const auto reports = finish(nullptr);
  ASSERT_EQ(reports.size(), 2U);
  // "\nLong:\n" has 7 characters, the stack 10,000,000 and the closing line break 1. The first
  // piece bears no number; the next one begins with "Part 1".
  EXPECT_EQ(reports[0].first.size(), 10'000'008U);
  EXPECT_EQ(reports[1].first, u"Part 1\n\nShort:\nhere\n");
}

TEST_F(LeaksTest, RemovingTheCollectorForgetsEverything) {
  const auto event = static_cast<MemoryLeaksEvents>(7);
  on_leaks_event(&first, event);
  start_leaks(nullptr);
  leak(u"Forgotten");
  set_leaks_collection(nullptr);
  on_leaks_event(&second, event);
  // Without a collector this start must not count; otherwise the single finish below would not be
  // the outermost and would report nothing.
  start_leaks(nullptr);
  set_leaks_collection(&collector);

  start_leaks(nullptr);
  const PauseLeaks pause;
  leak(u"Found");
  EXPECT_THAT(finish(nullptr), ElementsAre(Pair(u"\nFound:\nhere\n", 0)));
  EXPECT_THAT(collector.events, ElementsAre(Pair(&first, event)));
}

TEST_F(LeaksTest, ObjectsMayComeAndGoOnAnyThread) {
  start_leaks(nullptr);
  std::array<std::optional<LeaksCounter>, 4000> counters;
  run_concurrently(4, [&](int thread) {
    for (size_t i = thread; i < counters.size(); i += 4) counters[i].emplace(u"Object", nullptr);
  });
  run_concurrently(3, [&](int thread) {
    // The three threads begin at 1, 2 and 3 and step by 3, which covers every index but 0. One
    // object is left to report.
    for (size_t i = thread + 1; i < counters.size(); i += 3) counters[i].reset();
  });
  EXPECT_THAT(finish(nullptr), ElementsAre(Pair(u"\nObject:\nhere\n", 0)));
}

}  // namespace
}  // namespace vorn::test
