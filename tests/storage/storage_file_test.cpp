#include <chrono>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include <tsu/utf8.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using StorageFile = StorageTest;

TEST_F(StorageFile, RefusesACopyIntoATargetThatItCannotReadBeforeWritingAnything) {
  const auto storage = fresh("s");
  put(storage.get(), u"a", "hello");
  folder_.write("copy", "kept");
  unchecked("copy");
  for (const int32_t mode : {kOpenWrite, kOpenWrite | kOpenTruncate, kOpenWrite | kOpenKeep}) {
    const auto error = caught<FileException>([&] { storage->copyTo(folder_.url("copy"), mode, 512); });
    EXPECT_EQ(error.reason(), FileError::Access) << mode;
    EXPECT_EQ(error.detail(), u"A copy of a storage reads back what it writes: its target must be open for reading");
    EXPECT_EQ(folder_.read("copy"), "kept") << mode;
  }
  {
    const auto writeOnly = query<IFileEx>(current_file_system_service()->openURL(folder_.url("copy"), kOpenWrite));
    EXPECT_EQ(reason_raised<FileException>([&] { storage->copyTo(writeOnly.get(), 512); }), FileError::Access);
  }
  EXPECT_EQ(folder_.read("copy"), "");
  storage->copyTo(folder_.url("copy"), kOpenReadWrite | kOpenTruncate, 512);
  const auto copy = handle();
  copy->open(host("copy").get(), 0);
  EXPECT_EQ(get(copy.get(), u"a"), "hello");
}

TEST_F(StorageFile, KeepsAnElementAcrossReopening) {
  auto storage = fresh("s");
  put(storage.get(), u"a", "hello");
  storage->close();
  // Header, a directory block of 64 KiB, the element's record and one data block of 512 bytes.
  EXPECT_EQ(fileSize("s"), 20u + (55 + 65536) + (55 + 26) + (55 + 512));

  storage = handle();
  storage->open(host("s").get(), 0);
  EXPECT_EQ(get(storage.get(), u"a"), "hello");
  EXPECT_EQ(get(storage.get(), u"A"), "hello");
}

TEST_F(StorageFile, MakesAnEmptyFileAStorageOnlyOnceAnotherHandleHasLetGoOfIt) {
  // Another handle holds the header lock of the empty file, and makes it a storage of its own meanwhile.
  const auto other = query<ILockableFile>(host("s", kOpenReadWrite | kOpenTruncate | kShareReadWrite));
  ASSERT_TRUE(other);
  other->lock(0, 1);
  const auto storage = handle();
  const auto file = host("s");
  std::thread creator([&] { storage->create(file.get(), 0, 512); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fileSize("s"), 0u);
  {
    const auto own = fresh("made");
    put(own.get(), u"a", "kept");
  }
  const std::string made = folder_.read("made");
  other->seek(0, SeekOrigin::Begin);
  other->write(made.data(), made.size());
  other->unlock(0, 1);
  creator.join();
  EXPECT_EQ(get(storage.get(), u"a"), "kept");
}

TEST_F(StorageFile, KeepsItsStorageWhenMakingAnEmptyFileAStorageFails) {
  const auto storage = fresh("a");
  put(storage.get(), u"x", "kept");
  for (uint64_t call = 0;; ++call) {
    const auto file = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = call});
    try {
      storage->create(file.get(), 0, 512);
    } catch (const Exception&) {
      ASSERT_TRUE(file->hasFailed());
      EXPECT_EQ(get(storage.get(), u"x"), "kept") << "call " << call;
      continue;
    }
    EXPECT_FALSE(file->hasFailed());
    break;
  }
}

TEST_F(StorageFile, ListsInNameOrderAndRemovesToTheHeader) {
  const auto storage = fresh("s");
  for (const char16_t* name : {u"b", u"A", u"c"}) put(storage.get(), name, "x");
  EXPECT_THAT(names(storage.get()), ElementsAre(u"A", u"b", u"c"));
  storage->remove(u"*");
  EXPECT_THAT(names(storage.get()), IsEmpty());
  EXPECT_EQ(fileSize("s"), 20u);
}

TEST_F(StorageFile, ListsByMasks) {
  const auto storage = fresh("s");
  for (const char16_t* name : {u"a", u"ab", u"abc", u"ABD", u"a.b.txt", u"b.txt", u"c"}) put(storage.get(), name, "x");
  const struct {
    const char16_t* mask;
    std::vector<WString> names;
  } kCases[] = {
      {u"*", {u"a", u"a.b.txt", u"ab", u"abc", u"ABD", u"b.txt", u"c"}},
      {u"*.txt", {u"a.b.txt", u"b.txt"}},
      {u"ab?", {u"ab", u"abc", u"ABD"}},  // a mask may be one character longer than the name
      {u"ab*", {u"ab", u"abc", u"ABD"}},
      {u"*c", {}},         // no backtracking: the star takes the whole name
      {u"abd", {u"abd"}},  // a plain name is given in the caller's case
      {u"x", {}},
  };
  for (const auto& c : kCases) EXPECT_EQ(names(storage.get(), c.mask), c.names) << tsu::to_utf8(c.mask).c_str();
  const auto info = storage->list(u"abc").at(0);
  EXPECT_EQ(info.size, 1u);
  EXPECT_EQ(info.creationTime, info.modificationTime);
}

TEST_F(StorageFile, RemovesWhatIsNotOpenAndThenReportsTheRest) {
  const auto storage = fresh("s");
  for (const char16_t* name : {u"a", u"b", u"c"}) put(storage.get(), name, "x");
  storage->remove(u"missing");
  const auto held = storage->openElement(u"b", kOpenRead);
  EXPECT_EQ(reason_raised<FileException>([&] { storage->remove(u"*"); }), FileError::Access);
  EXPECT_THAT(names(storage.get()), ElementsAre(u"b"));
  EXPECT_EQ(reason_raised<FileException>([&] { storage->remove(u"B"); }), FileError::Access);
}

TEST_F(StorageFile, RenamesOnlyToAFreeName) {
  const auto storage = fresh("s");
  for (const char16_t* name : {u"x", u"y"}) put(storage.get(), name, "x");
  EXPECT_EQ(reason_raised<StorageException>([&] { storage->rename(u"x", u"X"); }), StorageError::IsDestination);
  EXPECT_EQ(reason_raised<StorageException>([&] { storage->rename(u"q", u"y"); }), StorageError::FileNotFound);
  {
    const auto held = storage->openElement(u"x", kOpenRead);
    EXPECT_EQ(reason_raised<FileException>([&] { storage->rename(u"x", u"z"); }), FileError::Access);
  }
  storage->rename(u"y", u"a");
  storage->rename(u"x", u"Z");
  EXPECT_THAT(names(storage.get()), ElementsAre(u"a", u"Z"));
  EXPECT_EQ(get(storage.get(), u"z"), "x");
}

TEST_F(StorageFile, OpensOnlyWhatIsAStorage) {
  folder_.write("short", std::string(19, '\xFF'));
  folder_.write("freelist", std::string(8, '\0') + std::string(12, '\0'));
  for (const char* name : {"short", "freelist"}) {
    unchecked(name);
    EXPECT_EQ(reason_raised<StorageException>([&] { handle()->open(host(name).get(), 0); }), StorageError::BadFormat);
  }
  folder_.write("empty", std::string(8, '\xFF') + std::string(12, '\0'));
  EXPECT_THAT(names([&] {
                auto storage = handle();
                storage->open(host("empty").get(), 0);
                return storage;
              }()
                        .get()),
              IsEmpty());
}

TEST_F(StorageFile, CreatesOnlyWhereNoStorageIs) {
  put(fresh("s").get(), u"kept", "x");
  const auto storage = handle();
  storage->create(host("s").get(), 0, 512);
  EXPECT_EQ(get(storage.get(), u"kept"), "x");
  storage->create(host("s").get(), kStorageCreate, 4096);
  EXPECT_THAT(names(storage.get()), IsEmpty());
  EXPECT_EQ(folder_.read("s"), std::string(8, '\xFF') + std::string("\x00\x10\0\0", 4) + std::string(8, '\0'));
  folder_.write("empty", "");
  storage->create(host("empty").get(), 0, 512);
  EXPECT_EQ(fileSize("empty"), 20u);
}

TEST_F(StorageFile, CreatesWithoutDiscardingOnlyInAnEmptyFile) {
  std::string damaged;
  {
    const auto model = make<ModelFile>();
    const auto storage = handle();
    storage->create(model.get(), kStorageCreate, 512);
    put(storage.get(), u"a", "x");
    storage->close();
    damaged = model->bytes;
    damaged[20] = 'x';  // the directory block's header
  }
  const std::string kNoStorages[] = {"id;name;price\r\n1;tea;2.50\r\n2;jam;40\r\n", "Hello, world!",
                                     std::string(19, '\xFF'), damaged};
  for (const std::string& content : kNoStorages) {
    const auto model = make<ModelFile>(content);
    model->name = URL(u"file:///notes.txt");
    const auto error = raised<StorageException>([&] { handle()->create(model.get(), 0, 512); });
    ASSERT_TRUE(error) << content.size();
    EXPECT_EQ(error->reason(), StorageError::BadFormat);
    EXPECT_EQ(error->url().content(), u"file:///notes.txt");
    EXPECT_EQ(model->bytes, content);
    // The discard bit says that the content may go.
    const auto storage = handle();
    storage->create(model.get(), kStorageCreate, 512);
    EXPECT_THAT(names(storage.get()), IsEmpty());
  }

  // By URL, and for a handle that keeps what it held.
  folder_.write("notes.txt", kNoStorages[1]);
  unchecked("notes.txt");
  const auto storage = fresh("s");
  put(storage.get(), u"kept", "x");
  EXPECT_EQ(reason_raised<StorageException>(
                [&] { storage->create(folder_.url("notes.txt"), kOpenReadWrite | kOpenKeep, 0, 512); }),
            StorageError::BadFormat);
  EXPECT_EQ(folder_.read("notes.txt"), kNoStorages[1]);
  EXPECT_EQ(get(storage.get(), u"kept"), "x");
  storage->create(folder_.url("new"), kOpenReadWrite | kOpenNew | kShareReadWrite, 0, 512);
  path("new");
  EXPECT_EQ(fileSize("new"), 20u);
}

TEST_F(StorageFile, CopiesIntoOneBlockPerChain) {
  const auto storage = fresh("s", 64);
  for (int i = 0; i < 20; ++i)
    put(storage.get(), u"e" + WString(1, static_cast<char16_t>(u'a' + i)), std::string(40, 'a' + i));
  storage->remove(u"ea");
  storage->remove(u"ec*");
  put(storage.get(), u"eb", std::string(300, 'B'));
  storage->copyTo(host("copy", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), 128);
  const std::string copy = folder_.read("copy");
  EXPECT_EQ(copy.substr(0, 8), std::string(8, '\xFF'));                 // no free blocks
  EXPECT_EQ(copy.substr(12, 8), std::string("\x01\0\0\0\0\0\0\0", 8));  // revision 1
  const auto copied = handle();
  copied->open(host("copy").get(), 0);
  EXPECT_EQ(names(copied.get()), names(storage.get()));
  EXPECT_EQ(get(copied.get(), u"eb"), std::string(300, 'B'));
  EXPECT_EQ(get(copied.get(), u"et"), std::string(40, 't'));
}

TEST_F(StorageFile, CopiesAnEmptyStorageAsOneEmptyEntry) {
  fresh("s")->copyTo(host("copy", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), 512);
  EXPECT_EQ(fileSize("copy"), 20u + 55 + 24);
  const auto copied = handle();
  copied->open(host("copy").get(), 0);
  EXPECT_THAT(names(copied.get()), IsEmpty());
  put(copied.get(), u"a", "x");
  EXPECT_THAT(names(copied.get()), ElementsAre(u"a"));
}

TEST_F(StorageFile, OpensByTheTextOfAURLAndSharesOnlyWithHandlesThatShare) {
  fresh("s");
  const WString file = tsu::from_utf8(path("s"));
  EXPECT_EQ(reason_raised<FileException>([&] { handle()->open(file, kOpenReadWrite | kOpenKeep); }),
            FileError::BadPath);
  EXPECT_EQ(reason_raised<FileException>(
                [&] { handle()->create(URL(file), kOpenReadWrite | kOpenKeep | kShareReadWrite, 0, 512); }),
            FileError::BadPath);
  const WString text = folder_.url("s").content();
  const auto alone = handle();
  alone->open(text, kOpenReadWrite | kOpenKeep);
  EXPECT_EQ(reason_raised<FileException>([&] { handle()->open(text, kOpenRead | kShareReadWrite); }),
            FileError::Sharing);
  alone->close();
  const auto first = handle();
  first->create(URL(u"file", file), kOpenReadWrite | kOpenKeep | kShareReadWrite, 0, 512);
  const auto second = handle();
  second->open(text, kOpenReadWrite | kOpenKeep | kShareReadWrite);
  put(first.get(), u"a", "from the first");
  EXPECT_EQ(get(second.get(), u"a"), "from the first");
}

TEST_F(StorageFile, RefusesToWorkWithoutAStorage) {
  const auto storage = handle();
  storage->close();
  unchecked("copy");
  const auto refused = [](auto action) { return raised<IllegalStateException>(action).has_value(); };
  EXPECT_TRUE(refused([&] { storage->list(u"*"); }));
  EXPECT_TRUE(refused([&] { storage->openElement(u"a", kOpenRead); }));
  EXPECT_TRUE(refused([&] { storage->remove(u"*"); }));
  EXPECT_TRUE(refused([&] { storage->rename(u"a", u"b"); }));
  EXPECT_TRUE(refused([&] { storage->copyTo(host("copy", kOpenWrite).get(), 512); }));
}

}  // namespace
}  // namespace vorn::test
