/*
 * Checks how the element streams of a storage behave: what each open mode creates, shares and
 * refuses, where reads and writes land, and how the streams meet locks, threads and a second
 * process. The tests mostly open a stream, act on it, then read the element back through the
 * storage with get, so a write counts only once the storage holds it. Refusals are compared as
 * optional error reasons, where an empty optional means that nothing was raised. Scopes matter
 * throughout: a stream still alive can keep the next open from succeeding.
 */
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/storage/storage_scheme.h>

#include "storage_fixture.h"
#include "support/child_process.h"
#include "support/clocks.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using Element = StorageTest;

/// What a stream holds where it was grown without data.
std::string fill(size_t count) {
  // The pattern has 17 characters, so fill(20) grows the text to 34 and cuts it to the pattern
  // plus "<-U".
  std::string text;
  while (text.size() < count) text += "<-UNINITIALIZED->";
  return text.substr(0, count);
}

// Gives the reason for which an open was refused, or nothing when it succeeded. The opened stream
// is dropped inside the lambda, so a successful call leaves no stream that could block a later
// open, though an element it created stays.
std::optional<FileError> open_failure(IStorageFile* storage, const char16_t* name, uint32_t mode) {
  return reason_raised<FileException>([&] { storage->openElement(name, mode | kStorageUnbuffered); });
}

TEST_F(Element, IsCreatedOnlyByTheModesThatWrite) {
  const auto storage = fresh("s");
  const struct {
    uint32_t mode;
    // Empty where the open must succeed and create the element.
    std::optional<FileError> missing;
  } kCases[] = {
      {kOpenRead, FileError::FileNotFound},
      {kOpenReadWrite, FileError::FileNotFound},
      {kOpenRead | kOpenKeep, FileError::Failure},
      {kOpenRead | kOpenTruncate, FileError::Failure},
      {kOpenWrite, std::nullopt},
      {kOpenReadWrite | kOpenTruncate, std::nullopt},
      {kOpenWrite | kOpenKeep, std::nullopt},
      // The bits past the first four are not read: kOpenNew neither creates nor refuses an existing element.
      {kOpenReadWrite | kOpenNew, FileError::FileNotFound},
      {kOpenWrite | kOpenNew, std::nullopt},
  };
  for (const auto& c : kCases) {
    // Each case needs the element to be absent, and the successful case before it may have created
    // it.
    storage->remove(u"*");
    EXPECT_EQ(open_failure(storage.get(), u"e", c.mode), c.missing) << c.mode;
    // A refused open must leave no element behind, not even an empty one.
    EXPECT_EQ(names(storage.get()).size(), c.missing ? 0u : 1u) << c.mode;
  }
}

TEST_F(Element, NamesTheModeThatItRefuses) {
  const auto storage = fresh("s");
  put(storage.get(), u"e", "x");
  const struct {
    const char16_t* name;
    uint32_t mode;
    FileError error;
    // The number is the sum of the named bits. From the texts below, kOpenRead is 0x8, kOpenWrite
    // 0x10 and kOpenNew 0x4000, which gives 0x4018; 0x10A is 0x8 + 0x2 + 0x100.
    const char16_t* detail;
  } kCases[] = {
      {u"new", kOpenReadWrite | kOpenNew, FileError::FileNotFound,
       u"The open mode kOpenRead | kOpenWrite | kOpenNew (0x4018) opens only an element that exists"},
      {u"new", kOpenRead | kOpenKeep, FileError::Failure,
       u"The open mode kOpenRead | kOpenKeep (0x9) can't create an element"},
      {u"e", kOpenRead | kOpenTruncate | kShareRead, FileError::Access,
       u"The open mode kOpenRead | kOpenTruncate | kShareRead (0x10A) would empty the element without writing it"},
  };
  for (const auto& c : kCases) {
    const auto error = raised<FileException>([&] { storage->openElement(c.name, c.mode); });
    ASSERT_TRUE(error) << c.mode;
    EXPECT_EQ(error->reason(), c.error);
    EXPECT_EQ(error->detail(), c.detail);
  }
  // The description puts the general sentence with the element's name in front of the detail.
  EXPECT_EQ(caught<FileException>([&] { storage->openElement(u"new", kOpenReadWrite | kOpenNew); }).descr(),
            u"Cannot find the file 'new'. The open mode kOpenRead | kOpenWrite | kOpenNew (0x4018) opens only an "
            u"element that exists");
  {
    // The stream shares nothing, so it has to be gone before the writer below opens the same
    // element. The detail reports 0x8 alone: the unbuffered bit that was passed isn't part of the
    // mode it names.
    const auto reader = storage->openElement(u"e", kOpenRead | kStorageUnbuffered);
    EXPECT_EQ(caught<FileException>([&] { write_bytes(reader.get(), "x"); }).detail(),
              u"The element was opened with the mode kOpenRead (0x8), which doesn't write");
  }
  // The combined share constant is spelled out as its two bits: 0x10 + 0x100 + 0x200 = 0x310.
  const auto writer = storage->openElement(u"e", kOpenWrite | kShareReadWrite);
  char byte = 0;
  EXPECT_EQ(caught<FileException>([&] { writer->read(&byte, 1); }).detail(),
            u"The element was opened with the mode kOpenWrite | kShareRead | kShareWrite (0x310), which doesn't read");
}

TEST_F(Element, RefusesAWriteWithoutTheRightToWriteAtOnceWhateverStandsInFront) {
  for (const GUID& clsid : {kStorage64FileClsid, kStorage32FileClsid, kStorage3264FileClsid}) {
    const auto storage = create_instance<IStorageFile>(clsid);
    // Only a storage class that offers the prefix interface gets a prefix, and it gets it before
    // create.
    if (const auto prefixed = query<IStoragePrefix>(storage)) {
      folder_.write("prefix", "P");
      prefixed->setPrefixURL(folder_.url("prefix"));
    }
    storage->create(make<ModelFile>().get(), kStorageCreate, 512);
    put(storage.get(), u"e", "old");
    // Buffered, bare, and buffered where the handle has no bit for the bare stream.
    for (const uint32_t mode :
         {uint32_t{kOpenRead}, uint32_t{kOpenRead | kShareRead}, kOpenRead | kStorageUnbuffered}) {
      const auto reader = query<IFileEx>(storage->openElement(u"e", mode));
      // The write itself has to raise. A buffer that accepted the bytes would report the missing
      // right only at the flush, far from the call that caused it.
      EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(reader.get(), "new!"); }), FileError::Access) << mode;
      EXPECT_EQ(reason_raised<FileException>([&] { reader->setEOF(); }), FileError::Access) << mode;
      // Must not raise: the refused write may leave nothing waiting in a buffer.
      reader->flush();
      // Reading from the current position yields the whole element, so the refused calls didn't
      // move the stream either.
      EXPECT_EQ(read_rest(reader.get()), "old");
    }
    EXPECT_EQ(get(storage.get(), u"e"), "old");
  }
}

TEST_F(Element, OpenForWritingAloneAppendsButCannotWriteWhereItHoldsBytes) {
  const auto storage = fresh("s");
  put(storage.get(), u"e", "0123456789");
  {
    // kOpenKeep starts the stream at the end, here 10. "ab" takes 10 and 11, the seek moves from
    // 12 to 15, and "cd" ends the element at 17. The gap of 3 bytes gets the fill pattern.
    // Position 4 then lies inside existing bytes, which this mode can't write.
    const auto appending = query<IFileEx>(storage->openElement(u"e", kOpenWrite | kOpenKeep));
    write_bytes(appending.get(), "ab");
    appending->seek(3, SeekOrigin::Current);
    write_bytes(appending.get(), "cd");
    appending->seek(4, SeekOrigin::Begin);
    EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(appending.get(), "x"); }), FileError::Access);
    appending->flush();
  }
  EXPECT_EQ(get(storage.get(), u"e"), "0123456789ab" + fill(3) + "cd");
  // A share bit or the right to read lets it write anywhere.
  for (const uint32_t mode : {uint32_t{kOpenWrite | kShareRead}, uint32_t{kOpenReadWrite}}) {
    // Neither mode has kOpenKeep or kOpenTruncate, so the old bytes stay and only the byte at 4
    // changes.
    const auto writer = query<IFileEx>(storage->openElement(u"e", mode));
    writer->seek(4, SeekOrigin::Begin);
    write_bytes(writer.get(), "x");
    writer->flush();
  }
  EXPECT_EQ(get(storage.get(), u"e").substr(0, 6), "0123x5");
}

TEST_F(Element, OpensAnExistingElementAsTheModeSays) {
  const auto storage = fresh("s");
  put(storage.get(), u"e", "0123456789");
  // kOpenKeep places a read-only stream at the end too, so there is nothing left to read until it
  // seeks.
  const auto appending = storage->openElement(u"e", kOpenRead | kOpenKeep | kShareReadWrite);
  EXPECT_EQ(query<IFileEx>(appending)->seek(0, SeekOrigin::Current), 10u);
  EXPECT_EQ(read_rest(appending.get()), "");
  // Emptying needs the right to write, whatever else the mode asks for.
  EXPECT_EQ(open_failure(storage.get(), u"e", kOpenRead | kOpenTruncate | kShareReadWrite), FileError::Access);
  EXPECT_EQ(get(storage.get(), u"e"), "0123456789");
}

TEST_F(Element, SharesAsTheModesAllow) {
  const auto storage = fresh("s");
  put(storage.get(), u"e", "x");
  {
    const auto first = storage->openElement(u"e", kOpenRead | kShareRead);
    const auto second = storage->openElement(u"e", kOpenRead | kShareRead);
    // The newcomer would share everything, but the two open readers allow only other readers.
    EXPECT_EQ(open_failure(storage.get(), u"e", kOpenWrite | kShareReadWrite), FileError::Sharing);
    EXPECT_EQ(read_rest(second.get()), "x");
  }
  {
    const auto exclusive = storage->openElement(u"e", kOpenReadWrite);
    // Here the holder grants nothing, so even a reader that shares everything is kept out.
    EXPECT_EQ(open_failure(storage.get(), u"e", kOpenRead | kShareReadWrite), FileError::Sharing);
  }
  // With the streams of both scopes gone, the element can be opened exclusively again.
  EXPECT_EQ(open_failure(storage.get(), u"e", kOpenReadWrite), std::nullopt);
}

TEST_F(Element, ReadsNothingPastItsEndAndFillsAGapThatAWriteLeaves) {
  const auto storage = fresh("s");
  const auto file = query<IFileEx>(storage->openElement(u"e", kOpenReadWrite | kOpenTruncate | kStorageUnbuffered));
  char byte = 0;
  EXPECT_EQ(file->read(&byte, 1), 0u);
  // A seek past the end is accepted and reported as asked, but it doesn't grow the element: the
  // end is still at 0 two lines on.
  EXPECT_EQ(file->seek(100, SeekOrigin::Begin), 100u);
  EXPECT_EQ(file->read(&byte, 1), 0u);
  EXPECT_EQ(file->seek(0, SeekOrigin::End), 0u);
  file->seek(20, SeekOrigin::Begin);
  write_bytes(file.get(), "end");
  // The write at 20 made the length 23, so one before the end is 22.
  EXPECT_EQ(file->seek(-1, SeekOrigin::End), 22u);
  // An origin outside the known ones leaves the position where it was.
  EXPECT_EQ(file->seek(5, static_cast<SeekOrigin>(3)), 22u);
  file->seek(0, SeekOrigin::Begin);
  EXPECT_EQ(read_rest(file.get()), fill(20) + "end");
  // A write of nothing fills the gap all the same.
  file->seek(30, SeekOrigin::Begin);
  // Grows the element from 23 to 30. The pattern starts anew in each gap, hence fill(7) after
  // "end" and not a continuation of the first fill.
  file->write("", 0);
  file->seek(0, SeekOrigin::Begin);
  EXPECT_EQ(read_rest(file.get()), fill(20) + "end" + fill(7));
}

TEST_F(Element, RefusesPositionsThatWouldFillTheDisk) {
  const auto storage = fresh("s");
  const auto file = query<IFileEx>(storage->openElement(u"e", kOpenReadWrite | kOpenTruncate | kStorageUnbuffered));
  // The seek itself doesn't raise; the refusal comes from the calls that would have to grow the
  // element up to that position.
  file->seek(-1, SeekOrigin::Begin);
  EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(file.get(), "x"); }), FileError::Failure);
  EXPECT_EQ(reason_raised<FileException>([&] { file->setEOF(); }), FileError::Failure);
  EXPECT_EQ(storage->list(u"e").at(0).size, 0u);
  // A stream that may not write says so first.
  put(storage.get(), u"r", "");
  const auto reader = query<IFileEx>(storage->openElement(u"r", kOpenRead | kStorageUnbuffered));
  reader->seek(-1, SeekOrigin::Begin);
  EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(reader.get(), "x"); }), FileError::Access);
}

TEST_F(Element, ChangesItsLengthOnlyWhenOpenForWriting) {
  const auto storage = fresh("s");
  put(storage.get(), u"e", "data");
  // The share bits say what others may do with the element. They give this stream no right to
  // write.
  const auto reader = query<IFileEx>(storage->openElement(u"e", kOpenRead | kShareReadWrite));
  EXPECT_EQ(reason_raised<FileException>([&] { reader->setEOF(); }), FileError::Access);
  EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(reader.get(), "x"); }), FileError::Access);
  EXPECT_EQ(get(storage.get(), u"e"), "data");
}

TEST_F(Element, GivesBackItsBlocksWhenCutToNothing) {
  const auto storage = fresh("s");
  put(storage.get(), u"e", std::string(2000, 'a'));
  // Taken while the element has its 2000 bytes. The later 1500 bytes must fit into the blocks
  // given back, with the file at exactly this size.
  const uint64_t full = fileSize("s");
  put(storage.get(), u"e", "");
  EXPECT_EQ(storage->list(u"e").at(0).size, 0u);
  // The freed blocks take the new data: the file doesn't grow.
  put(storage.get(), u"e", std::string(1500, 'b'));
  EXPECT_EQ(fileSize("s"), full);
  EXPECT_EQ(get(storage.get(), u"e"), std::string(1500, 'b'));
}

TEST_F(Element, RefusesANameThatNoReaderWouldAccept) {
  const auto storage = fresh("s");
  // The longest name accepted; one character more is refused, both on creation and on rename.
  const WString longest(32755, u'n');
  put(storage.get(), longest, "x");
  EXPECT_EQ(open_failure(storage.get(), (longest + u"n").c_str(), kOpenWrite), FileError::BadPath);
  EXPECT_EQ(reason_raised<FileException>([&] { storage->rename(longest, longest + u"n"); }), FileError::BadPath);
  EXPECT_EQ(reason_raised<FileException>([&] { storage->rename(longest, u"a/b"); }), FileError::BadPath);
  // A second handle reads the name from the file itself, which shows that it was stored whole and
  // that the refused renames changed nothing.
  const auto reopened = handle();
  reopened->open(host("s").get(), 0);
  EXPECT_EQ(get(reopened.get(), longest), "x");
}

TEST_F(Element, StreamsThatShareWritingSeeEachOthersBlocks) {
  const auto storage = fresh("s", 64);
  const uint32_t shared = kOpenReadWrite | kOpenKeep | kShareReadWrite;
  put(storage.get(), u"before", "b");
  // Creates the element empty between two neighbours, so that a block written to the wrong place
  // would show up in them.
  storage->openElement(u"e", kOpenWrite)->write("", 0);
  put(storage.get(), u"next", "n");
  const auto one = query<IFileEx>(storage->openElement(u"e", shared));
  const auto two = query<IFileEx>(storage->openElement(u"e", shared));
  write_bytes(one.get(), std::string(200, '1'));
  two->seek(100, SeekOrigin::Begin);
  write_bytes(two.get(), std::string(300, '2'));
  one->seek(0, SeekOrigin::Begin);
  one->setEOF();
  // This stream stands at 400 after writing 300 bytes from 100, while the other has just cut the
  // element to nothing. It must notice the cut, fill 0 to 400 again and write behind that, for a
  // length of 500.
  write_bytes(two.get(), std::string(100, '3'));
  // Claims blocks before the element is checked: if a stream still wrote to blocks it no longer
  // owns, the contents would collide.
  put(storage.get(), u"other", std::string(500, 'o'));
  EXPECT_EQ(get(storage.get(), u"e"), fill(400) + std::string(100, '3'));
  EXPECT_EQ(get(storage.get(), u"before"), "b");
  EXPECT_EQ(get(storage.get(), u"next"), "n");
  EXPECT_EQ(get(storage.get(), u"other"), std::string(500, 'o'));
}

TEST_F(Element, ServesSeveralThreadsAtOnce) {
  const auto storage = fresh("s", 128);
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value because the loop goes on changing it. The storage is captured
    // by reference, which holds because all threads are joined before it goes away.
    threads.emplace_back([&, t] {
      const WString name(1, static_cast<char16_t>(u'a' + t));
      const auto file = storage->openElement(name, kOpenReadWrite | kOpenTruncate);
      // 50 writes of 37 bytes give 1850 per element, with the threads free to interleave in the
      // one storage.
      for (int i = 0; i < 50; ++i) write_bytes(file.get(), std::string(37, static_cast<char>('a' + t)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(get(storage.get(), WString(1, static_cast<char16_t>(u'a' + t))),
              std::string(37 * 50, static_cast<char>('a' + t)));
  }
}

TEST_F(Element, GivesUpWaitingForTheHeaderLockAndLeavesItToItsHolder) {
  put(fresh("s").get(), u"a", "x");
  const auto storage = handle();
  storage->open(host("s").get(), 0);
  const auto holder = query<ILockableFile>(host("s"));
  holder->lock(0, 1);
  {
    static HandClock clock;
    clock.skippedWait = 20000;
    const platform::ClockOverride shortWaits(clock);
    EXPECT_EQ(reason_raised<FileException>([&] { storage->list(u"*"); }), FileError::Lock);
    EXPECT_EQ(open_failure(storage.get(), u"a", kOpenRead), FileError::Lock);
  }
  // The attempts that gave up must not have released the lock, so another handle still can't take
  // it.
  EXPECT_FALSE(query<ILockableFile>(host("s"))->tryLock(0, 1));
  holder->unlock(0, 1);
  EXPECT_EQ(get(storage.get(), u"a"), "x");
}

TEST_F(Element, OfAStorageInAnElementIsWrittenOnlyUnderTheHeaderLockOfTheFile) {
  const auto outer = fresh("s");
  const auto inner = handle();
  inner->create(query<IFileEx>(outer->openElement(u"inner", kOpenReadWrite | kOpenKeep)).get(), 0, 64);
  put(inner.get(), u"a", "x");
  // Opened before the lock is taken, since opening needs the lock as well. The share bits leave
  // the stream without a buffer, so the write below reaches the file at once.
  const auto element = inner->openElement(u"a", kOpenReadWrite | kShareReadWrite);
  const std::string before = folder_.read("s");
  const auto holder = query<ILockableFile>(host("s"));
  holder->lock(0, 1);
  {
    static HandClock clock;
    clock.skippedWait = 20000;
    const platform::ClockOverride shortWaits(clock);
    EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(element.get(), "changed"); }), FileError::Lock);
  }
  // The refused write changed no byte of the outer file.
  EXPECT_EQ(folder_.read("s"), before);
  holder->unlock(0, 1);
  // Replaces the single byte "x", so the failed write didn't advance the position.
  write_bytes(element.get(), "y");
  EXPECT_EQ(get(inner.get(), u"a"), "y");
}

TEST_F(Element, IsKeptFromAnotherProcessWhileOpen) {
  const std::string file = path("s");
  fresh("s");
  // For each request the child opens the storage with a handle of its own and returns the error it
  // met: 0 tries to open the element, anything else to remove it.
  ChildProcess other([&](int64_t request) -> int64_t {
    const auto storage = handle();
    storage->open(host("s").get(), 0);
    if (request == 0) return static_cast<int64_t>(*open_failure(storage.get(), u"a", kOpenReadWrite));
    return static_cast<int64_t>(*reason_raised<FileException>([&] { storage->remove(u"a"); }));
  });
  const auto storage = handle();
  storage->open(host("s").get(), 0);
  // Creates the element and has to stay alive while both questions are asked. The open is refused
  // as a sharing conflict, the removal as denied access.
  const auto held = storage->openElement(u"a", kOpenReadWrite | kOpenTruncate);
  EXPECT_EQ(other.ask(0), static_cast<int64_t>(FileError::Sharing));
  EXPECT_EQ(other.ask(1), static_cast<int64_t>(FileError::Access));
}

}  // namespace
}  // namespace vorn::test
