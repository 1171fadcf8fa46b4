/*
 * Exercises share modes and byte range locks, both between handles of one process and between
 * processes. An open mode combines an access with what the opener lets others do, and two opens go
 * together only if each allows the other's access. The same rules guard removing, moving, copying
 * and emptying by name. Ranges are locked through a handle and clash even with other ranges of
 * that handle. The concurrent tests check that rivals neither share a lock nor disturb third
 * parties, and the last ones check how waiting is paced.
 */
#include <atomic>
#include <barrier>
#include <filesystem>
#include <thread>

#include <vorn/files/sharing.h>
#include <vorn/threads/current.h>

#include "support/child_process.h"
#include "support/clocks.h"
#include "support/disk_test.h"
#include "support/waiting.h"

namespace vorn {
namespace {

using test::ChildProcess;
using testing::ElementsAre;

constexpr int32_t kSharedReader = kOpenRead | kShareReadWrite;
constexpr int32_t kSharedWriter = kOpenWrite | kOpenKeep | kShareReadWrite;

class Sharing : public test::DiskTest {
 protected:
  Sharing() { scratch.write("f", "content"); }

  static bool lockShared(const InterfacePtr<ITimedLockFile>& file, uint64_t offset, uint64_t length) {
    uint32_t waited = 0;
    // A timeout of 0 means one attempt, and the time waited is of no interest.
    return file->lockWithTimeout(offset, length, LockKind::Shared, 0, waited);
  }
};

TEST(OpenModes, GoTogetherWhenEachSharesWhatTheOtherDoes) {
  // Only the access and share bits survive: 0x171A & 0x18 is 24 and 0x171A & 0x300 is 0x300.
  EXPECT_EQ(decode_open_mode(0x171A), (DecodedOpenMode{24, 0x300}));
  EXPECT_THROW(decode_open_mode(0x300), FileException);
  // Share bit 0x100 admits access 8 and 0x200 admits access 16. Here the second opener writes,
  // which the first allows, and the first reads, which the second allows. In the next two lines
  // one side writes while the other shares only 0x100.
  EXPECT_TRUE(open_modes_compatible({8, 0x300}, {16, 0x100}));
  EXPECT_FALSE(open_modes_compatible({16, 0x300}, {8, 0x100}));
  EXPECT_FALSE(open_modes_compatible({8, 0x100}, {24, 0x300}));
}

TEST_F(Sharing, EveryPairOfModesIsJudgedAlikeHereAndInAnotherProcess) {
  // The child takes a mode as its question and answers with the error it got, so its verdicts
  // compare directly with those made here.
  ChildProcess child(
      [&](int64_t mode) { return static_cast<int64_t>(failureToOpen("f", static_cast<int32_t>(mode))); });
  std::vector<int32_t> modes;
  // Three accesses with four share settings make 12 modes, hence 144 ordered pairs, each tried in
  // both processes.
  for (const int32_t access : {0x08, 0x11, 0x18}) {
    for (const int32_t share : {0, 0x100, 0x200, 0x300}) modes.push_back(access | share);
  }
  for (const int32_t held : modes) {
    const auto file = open("f", held);
    for (const int32_t wanted : modes) {
      const bool compatible = open_modes_compatible(decode_open_mode(held), decode_open_mode(wanted));
      const FileError expected = compatible ? FileError::None : FileError::Sharing;
      EXPECT_EQ(failureToOpen("f", wanted), expected) << std::hex << held << ' ' << wanted;
      EXPECT_EQ(child.ask(wanted), static_cast<int64_t>(expected)) << std::hex << held << ' ' << wanted;
    }
  }
}

TEST_F(Sharing, AnOpenFileIsNotEmptiedRemovedMovedOrReplaced) {
  scratch.write("other", "other");
  std::filesystem::create_symlink("f", scratch.path("link"));
  const auto file = open("f", kOpenRead | kShareRead);
  // The link leads to the held file, and the holder shares only reading. That this opener shares
  // everything does not help.
  EXPECT_EQ(failureToOpen("link", kOpenWrite | kShareReadWrite), FileError::Sharing);
  EXPECT_EQ(failureOf([&] { file_system().remove(scratch.url("f")); }), FileError::Sharing);
  EXPECT_EQ(failureOf([&] { file_system().move(scratch.url("f"), scratch.url("g")); }), FileError::Sharing);
  EXPECT_EQ(failureOf([&] { file_system().move(scratch.url("other"), scratch.url("f")); }), FileError::Sharing);
  EXPECT_EQ(failureOf([&] { file_system().copy(scratch.url("other"), scratch.url("f")); }), FileError::Sharing);
  // Removing a link touches only the link, so the open target does not prevent it.
  file_system().remove(scratch.url("link"));
  EXPECT_EQ(scratch.read("f"), "content");
}

TEST_F(Sharing, NoSecondNameOfAFileCanDestroyIt) {
  std::filesystem::create_symlink("f", scratch.path("soft"));
  std::filesystem::create_hard_link(scratch.path("f"), scratch.path("hard"));
  std::filesystem::create_directory_symlink(".", scratch.path("here"));
  // Copying a file onto a link to itself would empty the source before it is read, and moving the
  // link onto its target would leave a link to itself. Both are refused.
  EXPECT_THROW(file_system().copy(scratch.url("f"), scratch.url("soft")), FileException);
  EXPECT_THROW(file_system().move(scratch.url("soft"), scratch.url("f")), FileException);
  // Both names are the same directory entry, so the move must change nothing.
  file_system().move(scratch.url("f"), scratch.url("here/f"));
  // POSIX rename does nothing, and reports success, when both names are hard links to one file.
  // The old name has to disappear all the same.
  file_system().move(scratch.url("hard"), scratch.url("f"));
  EXPECT_FALSE(scratch.has("hard"));
  EXPECT_EQ(scratch.read("f"), "content");
}

TEST_F(Sharing, AMoveToAnotherFileSystemReplacesTheTargetAndLeavesNothingBehind) {
  if (!std::filesystem::exists("/dev/shm")) GTEST_SKIP();
  // Linux keeps this folder in memory as a file system of its own, so a plain rename from disk
  // cannot reach it and the content has to be copied.
  const test::ScratchFolder elsewhere("/dev/shm");
  elsewhere.write("g", "old");
  const auto written = std::filesystem::last_write_time(scratch.path("f"));
  file_system().move(scratch.url("f"), elsewhere.url("g"));
  EXPECT_EQ(elsewhere.read("g"), "content");
  EXPECT_EQ(std::filesystem::last_write_time(elsewhere.path("g")), written);
  // One entry means that no temporary file was left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()), {}), 1);
  EXPECT_FALSE(scratch.has("f"));
}

TEST_F(Sharing, RangesConflictWithAnyHandleTheirOwnIncluded) {
  // Offsets around the limits: zero, beyond 32 bits, near the largest signed 64-bit value, and so
  // high that at + 10 is the last offset there is. A range of one byte there ends at 2^64, which
  // would wrap to 0 if computed naively.
  for (const uint64_t at : {0x0UL, 0x1'0000'0000UL, 0x3C6E'F372'FE94'F826UL, 0x7FFF'FFFF'FFFF'FFF0UL, ~0UL - 10}) {
    SCOPED_TRACE(at);
    const auto reader = open<ITimedLockFile>("f", kSharedReader);
    const auto writer = open<ITimedLockFile>("f", kSharedWriter);
    reader->lock(at, 10);
    // at + 9 is the last byte of the range, and even the handle that holds it is refused. The
    // first free byte is at + 10, tried below.
    EXPECT_FALSE(reader->tryLock(at + 9, 1));
    EXPECT_FALSE(lockShared(writer, at + 9, 1));
    EXPECT_EQ(failureOf([&] { writer->lock(at, 1); }), FileError::Lock);
    // An empty range conflicts with nothing, even inside a locked one.
    EXPECT_TRUE(writer->tryLock(at, 0));
    EXPECT_TRUE(writer->tryLock(at + 10, 1));
    // A lock is released only as it was taken: part of the range is not enough, nor is the right
    // range through another handle.
    EXPECT_FALSE(reader->tryUnlock(at, 5));
    EXPECT_FALSE(writer->tryUnlock(at, 10));
    EXPECT_TRUE(reader->tryUnlock(at, 10));
    EXPECT_TRUE(writer->tryLock(at, 10));
    EXPECT_EQ(failureToOpen("f", kSharedReader), FileError::None);
  }
}

TEST_F(Sharing, OverlappingSharedRangesEndOneByOne) {
  const auto holder = open<ITimedLockFile>("f", kSharedWriter);
  const auto other = open<ITimedLockFile>("f", kSharedReader);
  // Three layers: bytes 10 to 19 and 5 to 24 by the holder, 0 to 29 by the other. After the two
  // unlocks only 10 to 19 remain, although they lay under both released ranges.
  ASSERT_TRUE(lockShared(holder, 10, 10) && lockShared(holder, 5, 20) && lockShared(other, 0, 30));
  other->unlock(0, 30);
  holder->unlock(5, 20);
  EXPECT_TRUE(other->tryLock(20, 5));
  // Reaches byte 20, which the other handle has just locked exclusively; a range ending at 19
  // would not.
  EXPECT_FALSE(lockShared(holder, 0, 21));
  EXPECT_TRUE(other->tryLock(0, 10));
  EXPECT_FALSE(other->tryLock(19, 1));
}

TEST_F(Sharing, LocksAndModesDieWithTheirProcess) {
  InterfacePtr<ILockableFile> held;
  ChildProcess child([&](int64_t) { return (held = open("f", kOpenRead | kShareRead))->tryLock(3, 1); });
  ASSERT_EQ(child.ask(), 1);
  // A mapped open sees the child's lock as well.
  EXPECT_FALSE(open("f", kSharedReader | kOpenMapped)->tryLock(3, 1));
  EXPECT_EQ(failureOf([&] { file_system().remove(scratch.url("f")); }), FileError::Sharing);
  // Ends the child without closing the file, so both its range and its share mode must lapse by
  // themselves.
  child.kill();
  EXPECT_TRUE(open("f", kSharedWriter)->tryLock(3, 1));
}

TEST_F(Sharing, ExactlyOneOfSeveralRivalsGetsALock) {
  constexpr int kRivals = 3;
  constexpr int kRounds = 500;
  std::vector<InterfacePtr<ILockableFile>> files;
  for (int i = 0; i < kRivals; ++i) files.push_back(open("f", kSharedReader));
  std::vector<std::atomic<int>> winners(kRounds);
  std::barrier start(kRivals);
  test::run_concurrently(kRivals, [&](int rival) {
    for (size_t round = 0; round < kRounds; ++round) {
      start.arrive_and_wait();
      // Each round uses a fresh byte and nobody unlocks, so a rival that comes late still finds it
      // taken. The barrier makes them start together, where two could both believe they had won.
      winners[round] += files[static_cast<size_t>(rival)]->tryLock(round, 1);
    }
  });
  EXPECT_EQ(std::ranges::count_if(winners, [](int count) { return count == 1; }), kRounds);
}

TEST_F(Sharing, ARefusedRivalKeepsNobodyOut) {
  constexpr int kRounds = 5000;
  const auto holder = open<ITimedLockFile>("f", kOpenRead | kShareRead);
  const auto reader = open<ITimedLockFile>("f", kSharedReader);
  const auto rival = open("f", kSharedReader);
  ASSERT_TRUE(lockShared(holder, 0, 1));
  ASSERT_FALSE(rival->tryLock(0, 1));
  std::atomic<bool> done = false;
  // Makes refused requests without pause: an exclusive lock against the holder's shared one, and a
  // writer where only reading is shared. If an attempt were visible to others even briefly, the
  // main loop would run into it.
  std::thread intruder([&] {
    const ThreadAttach attached(nullptr, &process());
    while (!done) {
      EXPECT_FALSE(rival->tryLock(0, 1));
      EXPECT_EQ(failureToOpen("f", kSharedWriter), FileError::Sharing);
    }
  });
  int refusals = 0;
  for (int round = 0; round < kRounds; ++round) {
    refusals += failureToOpen("f", kOpenRead | kShareRead) != FileError::None;
    // Does not wait, so even a momentary obstacle is counted. The matching unlock keeps the ranges
    // from piling up.
    refusals += !lockShared(reader, 0, 1);
    reader->unlock(0, 1);
  }
  done = true;
  intruder.join();
  EXPECT_EQ(refusals, 0);
}

TEST_F(Sharing, WaitsForARangeInGrowingPauses) {
  const auto holder = open("f", kSharedReader);
  const auto waiter = open<ITimedLockFile>("f", kSharedReader);
  holder->lock(0, 1);
  test::SkippedSleeps clock;
  uint32_t waited = 0;
  EXPECT_FALSE(waiter->lockWithTimeout(0, 1, LockKind::Exclusive, 60, waited));
  // The pauses grow by one up to 10. After 0 + 1 + ... + 9 + 10 = 55 the limit of 60 is not
  // reached, so one more full pause follows and the total is 65.
  EXPECT_THAT(clock.sleeps, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10));
  EXPECT_EQ(waited, 65u);

  clock.sleeps.clear();
  clock.afterSleep = [&] { holder->unlock(0, clock.sleeps.size() == 4); };
  EXPECT_TRUE(waiter->lockWithTimeout(0, 1, LockKind::Exclusive, 60, waited));
  EXPECT_EQ(waited, 3u);
}

TEST_F(Sharing, WaitsForTheFirstByteOnlyWhileSomebodyHoldsIt) {
  const auto waiter = open("f", kSharedReader);
  InterfacePtr<ILockableFile> guard = lock_first_byte(open("f", kSharedReader).get());
  test::SkippedSleeps clock;
  clock.afterSleep = [&] {
    // Lets go during the second pause, so the third attempt gets the byte and no further sleep is
    // recorded.
    if (clock.sleeps.size() == 2) unlock_first_byte(guard);
  };
  EXPECT_EQ(lock_first_byte(waiter.get()), waiter);
  EXPECT_THAT(clock.sleeps, ElementsAre(1000, 1000));

  // A closed file gives an error that waiting cannot cure, so it must raise instead of retrying
  // forever.
  query<INativeFile>(waiter.get())->close();
  EXPECT_THROW(guard = lock_first_byte(waiter.get()), FileException);
}

}  // namespace
}  // namespace vorn
