/*
 * Tests opening with a lock that works between processes through a companion file, f.cfl, whose
 * locked bytes say who holds f and how. Bytes 1 to 5 advertise the kind of use, and from byte 6 on
 * each holder has a slot of five bytes. Child processes act as other holders that can let go or be
 * killed, while lockedBytes() looks at the companion from this process. The companion stays on
 * disk, empty, after the file itself is removed.
 */
#include <atomic>

#include <vorn/threads/current.h>

#include "support/child_process.h"
#include "support/disk_test.h"
#include "support/waiting.h"

namespace vorn {
namespace {

using test::ChildProcess;
using testing::ElementsAre;
using testing::IsEmpty;

// Doubles as a mode in the questions to a child, so it must differ from the real locked modes.
constexpr int64_t kLetGo = 0;
constexpr int64_t kDone = 0;

class LockedOpen : public test::DiskTest {
 protected:
  LockedOpen() { scratch.write("f", "content"); }

  InterfacePtr<IFile> openLocked(int32_t mode) { return file_system().openURLLocked(scratch.url("f"), mode); }
  FileError refusalOf(int32_t mode) {
    // The opened file is dropped at once, so a granted request leaves nothing that could disturb
    // the next check.
    return failureOf([&] { openLocked(mode); });
  }

  /// A process that opens the file in the mode that it is asked for, and holds it until kLetGo.
  ChildProcess holder() {
    return ChildProcess([this](int64_t mode) {
      // Kept in a member because the child has to hold the file between two questions.
      held_ = mode == kLetGo ? nullptr : openLocked(static_cast<int32_t>(mode));
      return kDone;
    });
  }

  std::vector<int> lockedBytes() {
    const auto companion = open("f.cfl", kOpenRead | kShareReadWrite);
    std::vector<int> bytes;
    for (int byte = 0; byte < 30; ++byte) {
      // A byte that cannot be locked is held by somebody. The locks gained here go away with the
      // handle on return.
      if (!companion->tryLock(static_cast<uint64_t>(byte), 1)) bytes.push_back(byte);
    }
    return bytes;
  }

  InterfacePtr<IFile> held_;
};

TEST_F(LockedOpen, AWriterIsKeptOutUntilEveryReaderHasLetGoOrDied) {
  ChildProcess first = holder();
  ChildProcess second = holder();
  ASSERT_EQ(first.ask(kLockedSharedRead), kDone);
  ASSERT_EQ(second.ask(kLockedSharedRead), kDone);
  // A shared reader marks the first, second and fourth byte of a group: 1, 2, 4 in the
  // advertisement, 6, 7, 9 in slot 0 and 11, 12, 14 in slot 1. A shared reader and writer marks
  // all five.
  EXPECT_THAT(lockedBytes(), ElementsAre(1, 2, 4, 6, 7, 9, 11, 12, 14));
  // The refusal must come before the truncation; the content is compared further down.
  EXPECT_EQ(refusalOf(kLockedWrite | kLockedTruncate), FileError::Sharing);
  first.ask(kLetGo);
  EXPECT_EQ(refusalOf(kLockedWrite), FileError::Sharing);
  EXPECT_FALSE(file_system().removeIfUnused(scratch.url("f")));
  // A killed process runs no cleanup, so its locks have to vanish with it.
  second.kill();
  EXPECT_EQ(refusalOf(kLockedWrite), FileError::None);
  EXPECT_EQ(scratch.read("f"), "content");

  EXPECT_TRUE(file_system().removeIfUnused(scratch.url("f")));
  EXPECT_FALSE(scratch.has("f"));
  EXPECT_EQ(std::filesystem::file_size(scratch.path("f.cfl")), 0u);
}

TEST_F(LockedOpen, ANewcomerTakesTheLowestSlotAndTheAdvertisementThatWasLeft) {
  ChildProcess first = holder();
  ChildProcess second = holder();
  first.ask(kLockedSharedReadWrite);
  second.ask(kLockedSharedReadWrite);
  first.ask(kLetGo);
  // The first holder owned the advertisement and slot 0, and both went with it. Slot 1 is still
  // held but nothing advertises it until somebody opens the file again.
  EXPECT_THAT(lockedBytes(), ElementsAre(11, 12, 13, 14, 15));
  const auto file = openLocked(kLockedSharedReadWrite);
  EXPECT_THAT(lockedBytes(), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

TEST_F(LockedOpen, AHolderTakesTheAdvertisementOverEvenWhileItRefuses) {
  ChildProcess first = holder();
  first.ask(kLockedSharedRead);
  const auto file = openLocked(kLockedSharedRead);
  first.ask(kLetGo);
  // The attempt is refused, yet makes this process, which holds slot 1, take over the orphaned
  // advertisement. Bytes 1, 2 and 4 are then locked again while slot 0 stays free.
  EXPECT_EQ(refusalOf(kLockedWrite), FileError::Sharing);
  EXPECT_THAT(lockedBytes(), ElementsAre(1, 2, 4, 11, 12, 14));
}

TEST_F(LockedOpen, ASlotIsGivenBackOnlyOnce) {
  InterfacePtr<IFile> early = openLocked(kLockedSharedRead);
  file_system().releaseLock(early.get());
  const auto successor = openLocked(kLockedSharedRead);
  // The slot was already returned by releaseLock and now belongs to the successor, so this release
  // must not free it a second time.
  early.reset();
  EXPECT_THAT(lockedBytes(), ElementsAre(1, 2, 4, 6, 7, 9));
}

TEST_F(LockedOpen, OnlyOneAndTheSameSharedKindGoesTogether) {
  const auto kinds = {kLockedRead, kLockedWrite, kLockedReadWrite, kLockedSharedRead, kLockedSharedReadWrite};
  for (const int32_t held : kinds) {
    const auto file = openLocked(held);
    for (const int32_t wanted : kinds) {
      // Relies on the two shared kinds having the largest values. Of the 25 pairs only the two
      // that repeat a shared kind are granted.
      const bool together = held == wanted && held >= kLockedSharedRead;
      EXPECT_EQ(refusalOf(wanted), together ? FileError::None : FileError::Sharing) << held << ' ' << wanted;
    }
  }
  EXPECT_EQ(refusalOf(0x60000), FileError::Failure);
  // Truncation takes effect only together with write access; asked for by a reader it is ignored.
  openLocked(kLockedRead | kLockedTruncate);
  EXPECT_EQ(scratch.read("f"), "content");
  openLocked(kLockedReadWrite | kLockedTruncate);
  EXPECT_EQ(scratch.read("f"), "");
}

TEST_F(LockedOpen, LeavesNoLockAfterAFailureOrAnEarlyClose) {
  query<INativeFile>(openLocked(kLockedRead).get())->close();
  EXPECT_THAT(lockedBytes(), IsEmpty());
  file_system().remove(scratch.url("f"));
  EXPECT_EQ(refusalOf(kLockedRead), FileError::FileNotFound);
  // Opening without share flags succeeds only if no handle to the companion was left behind.
  EXPECT_EQ(failureToOpen("f.cfl", kOpenRead), FileError::None);
}

TEST_F(LockedOpen, MakesNoCompanionForOtherSchemesOrBrokenURLs) {
  // The path is the same and only the scheme differs, so a companion could have been made; the
  // refusal has to come first.
  const URL aliased(u"sfile", scratch.url("f").fullPathName());
  EXPECT_EQ(failureOf([&] { file_system().openURLLocked(aliased, kLockedRead); }), FileError::Access);
  EXPECT_EQ(failureOf([&] { file_system().removeIfUnused(aliased); }), FileError::Access);
  EXPECT_EQ(failureOf([&] { file_system().removeIfUnused(scratch.url("f|x")); }), FileError::BadPath);
  EXPECT_FALSE(scratch.has("f.cfl"));
}

TEST_F(LockedOpen, ThreadsShareOneCompanion) {
  std::atomic<int> refusals = 0;
  test::run_concurrently(4, [&](int) {
    const ThreadAttach attached(nullptr, &process());
    for (int round = 0; round < 50; ++round) refusals += refusalOf(kLockedSharedRead) != FileError::None;
  });
  EXPECT_EQ(refusals, 0);
  EXPECT_EQ(failureToOpen("f.cfl", kOpenRead), FileError::None);
}

TEST_F(LockedOpen, TheLastSlotIsTakenAndFreedLikeAnyOther) {
  const auto first = openLocked(kLockedSharedRead);
  const auto others = open("f.cfl", kOpenRead | kShareReadWrite);
  // 1022 slots of five bytes are 5110 bytes, starting at byte 11. With slot 0 held by the first
  // open, only slot 1023 at byte 5121 is left, so one more open fits and the one after it is
  // refused.
  others->lock(11, 5110);  // Slots 1 to 1022.

  auto last = openLocked(kLockedSharedRead);
  EXPECT_EQ(refusalOf(kLockedSharedRead), FileError::Sharing);
  last = nullptr;
  EXPECT_TRUE(openLocked(kLockedSharedRead));
}

}  // namespace
}  // namespace vorn
