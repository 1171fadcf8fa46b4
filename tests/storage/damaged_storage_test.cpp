#include <algorithm>
#include <map>
#include <string>

#include <gmock/gmock.h>

#include <tsu/utf8.h>
#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

/// Offsets in a storage with block size 512 and one element "a" of 5 bytes: the directory block, the record block
/// and the data block.
constexpr size_t kRecordBlock = 20 + 55 + 65536;
constexpr size_t kDataBlock = kRecordBlock + 55 + 26;

/// Overwrites one field of the block header at `block`.
void patch_field(std::string& file, size_t block, int field, std::string_view digits) {
  file.replace(block + 2 + (field - 1) * 17, 16, digits);
}

class Damaged : public StorageTest {
 protected:
  void SetUp() override {
    const auto storage = fresh("s");
    put(storage.get(), u"a", "hello");
    put(storage.get(), u"b", "world");
    unchecked("s");
  }

  void damage(size_t block, int field, std::string_view digits) {
    std::string file = folder_.read("s");
    patch_field(file, block, field, digits);
    folder_.write("s", file);
  }

  InterfacePtr<IStorageFile> reopened() {
    auto storage = handle();
    storage->open(host("s").get(), 0);
    return storage;
  }

  /// "d" takes the free block that "c" left; a writer that died before the end of that change would leave the header
  /// as it was, its free-list head on the block of "d".
  void leaveTheFreeListHeadOnATakenBlock() {
    std::string header;
    {
      const auto storage = reopened();
      put(storage.get(), u"c", std::string(600, 'c'));
      put(storage.get(), u"c", "");
      header = folder_.read("s").substr(0, 20);
      put(storage.get(), u"d", std::string(600, 'd'));
    }
    std::string file = folder_.read("s");
    file.replace(0, header.size(), header);
    folder_.write("s", file);
  }
};

TEST_F(Damaged, RefusesADataChainThatLoops) {
  damage(kDataBlock, 3, "000000000001009C");
  const auto storage = reopened();
  EXPECT_EQ(reason_raised<StorageException>([&] { storage->list(u"*"); }), StorageError::BadFormat);
  EXPECT_EQ(reason_raised<FileException>([&] { storage->openElement(u"a", kOpenRead); }), FileError::FileNotFound);
  EXPECT_EQ(get(storage.get(), u"b"), "world");
}

TEST_F(Damaged, ReadsWhatAnInterruptedCutLeftOfAChainAndTakesItsChangesAgain) {
  // A writer that dies while it empties "a" may leave its entry on a first block already marked free, or a length
  // that counts more than the blocks left hold.
  const struct {
    std::string_view length;
    std::string left;
  } kCases[] = {{"FFFFFFFFFFFFFFFF", ""}, {"0000000000000201", "hello" + std::string(507, '\0')}};
  const std::string before = folder_.read("s");
  for (const auto& c : kCases) {
    folder_.write("s", before);
    damage(kDataBlock, 1, c.length);
    const auto storage = reopened();
    EXPECT_THAT(names(storage.get()), testing::ElementsAre(u"a", u"b")) << c.length;
    EXPECT_EQ(storage->list(u"a").at(0).size, c.left.size()) << c.length;
    EXPECT_EQ(get(storage.get(), u"a"), c.left) << c.length;
    storage->copyTo(host("copy", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), 512);
    const auto copy = handle();
    copy->open(host("copy").get(), 0);
    EXPECT_EQ(get(copy.get(), u"a"), c.left) << c.length;
    EXPECT_EQ(get(copy.get(), u"b"), "world") << c.length;
    put(storage.get(), u"a", "again");
    put(storage.get(), u"c", std::string(700, 'c'));
    EXPECT_EQ(get(storage.get(), u"a"), "again") << c.length;
    EXPECT_EQ(get(storage.get(), u"b"), "world") << c.length;
    storage->remove(u"a");
    EXPECT_THAT(names(storage.get()), testing::ElementsAre(u"b", u"c")) << c.length;
    const ReaderListing listing = read_with_reader(path("s"));
    EXPECT_TRUE(listing.ok) << c.length << ": " << listing.error;
  }
}

TEST_F(Damaged, EndsAChainBeforeABlockMarkedFreeAndMendsItOnceItMayWrite) {
  {
    const auto storage = reopened();
    write_bytes(storage->openElement(u"a", kOpenWrite | kOpenKeep).get(), std::string(600, 'x'));
  }
  // "a" went on in a block of 512 bytes at the end of the file, which a writer that died while it cut "a" had marked
  // free before the block in front let go of it.
  const size_t last = folder_.read("s").size() - 55 - 512;
  damage(last, 1, "FFFFFFFFFFFFFFFF");
  const std::string damaged = folder_.read("s");
  const std::string left = "hello" + std::string(507, 'x');
  {
    const auto reader = handle();
    reader->open(host("s", kOpenRead | kShareReadWrite).get(), 0);
    EXPECT_EQ(get(reader.get(), u"a"), left);
    EXPECT_EQ(reader->list(u"a").at(0).size, left.size());
  }
  EXPECT_EQ(folder_.read("s"), damaged);
  // A handle that may write mends the chain at its first look: it ends before that block, and counts what it holds.
  EXPECT_EQ(reopened()->list(u"a").at(0).size, left.size());
  const ReaderListing listing = read_with_reader(path("s"));
  ASSERT_TRUE(listing.ok) << listing.error;
  EXPECT_THAT(listing.elements, testing::Contains(testing::Pair("a", left)));
}

TEST_F(Damaged, RefusesABlockPastTheEndOfTheFile) {
  damage(kDataBlock, 2, "0000000000010000");
  EXPECT_EQ(reason_raised<FileException>([&] { reopened()->openElement(u"a", kOpenRead); }), FileError::FileNotFound);
}

TEST_F(Damaged, NamesTheElementThatItCannotOpenAndSaysThatItIsDamaged) {
  damage(kDataBlock, 3, "000000000001009C");
  const auto error = caught<FileException>([&] { reopened()->openElement(u"a", kOpenReadWrite); });
  EXPECT_EQ(error.url().content(), u"a");
  EXPECT_EQ(tsu::to_utf8(error.descr()),
            "Cannot find the file 'a'. The element is damaged in the storage file '" + path("s") + "'");
}

TEST_F(Damaged, KeepsTheEntriesThatItCannotRemove) {
  damage(kDataBlock, 3, "000000000001009C");
  const auto storage = reopened();
  EXPECT_EQ(reason_raised<StorageException>([&] { storage->remove(u"*"); }), StorageError::BadFormat);
  // "b" went; "a" stays, with its chains, for whoever repairs the file.
  EXPECT_EQ(reason_raised<FileException>([&] { storage->openElement(u"b", kOpenRead); }), FileError::FileNotFound);
  EXPECT_EQ(reason_raised<FileException>([&] { storage->openElement(u"a", kOpenRead); }), FileError::FileNotFound);
}

TEST_F(Damaged, LooksAtTheLengthOnlyInTheFirstBlock) {
  {
    const auto storage = reopened();
    write_bytes(storage->openElement(u"a", kOpenWrite | kOpenKeep).get(), std::string(600, 'x'));
  }
  // "a" went on in a block of 512 bytes at the end of the file, whose length field no reader needs.
  damage(folder_.read("s").size() - 55 - 512, 1, "----------------");
  EXPECT_EQ(get(reopened().get(), u"a"), "hello" + std::string(600, 'x'));
}

TEST_F(Damaged, TakesNoFreeBlockTwiceOrPastTheEndOfTheFile) {
  {
    const auto storage = reopened();
    put(storage.get(), u"c", std::string(600, 'c'));
    put(storage.get(), u"d", "");
    put(storage.get(), u"c", "");
  }
  // The freed block of 600 bytes, before the record of "d", names itself as the next free block, or claims nearly the
  // whole file.
  const std::string file = folder_.read("s");
  const size_t freed = file.size() - (55 + 26) - (55 + 600);
  const struct {
    int field;
    size_t value;
  } kDamages[] = {{3, freed}, {2, file.size() - 10}};
  for (const auto& d : kDamages) {
    folder_.write("s", file);
    char digits[17];
    snprintf(digits, sizeof digits, "%016zX", d.value);
    damage(freed, d.field, digits);
    const auto storage = reopened();
    EXPECT_EQ(reason_raised<StorageException>([&] { put(storage.get(), u"d", std::string(1000, 'd')); }),
              StorageError::BadFormat)
        << d.field;
    EXPECT_EQ(get(storage.get(), u"a"), "hello");
    EXPECT_EQ(fileSize("s"), file.size()) << d.field;
  }
}

TEST_F(Damaged, GrowsAgainWhenAnInterruptedChangeLeftTheFreeListHeadOnATakenBlock) {
  leaveTheFreeListHeadOnATakenBlock();
  const auto storage = reopened();
  put(storage.get(), u"e", std::string(1000, 'e'));
  put(storage.get(), u"c", std::string(300, 'c'));
  EXPECT_EQ(get(storage.get(), u"d"), std::string(600, 'd'));
  EXPECT_EQ(get(storage.get(), u"e"), std::string(1000, 'e'));
  EXPECT_EQ(get(storage.get(), u"c"), std::string(300, 'c'));
  EXPECT_EQ(get(storage.get(), u"a"), "hello");
}

TEST_F(Damaged, FreesNothingInFrontOfAFreeListHeadThatAnInterruptedChangeTook) {
  leaveTheFreeListHeadOnATakenBlock();
  // The blocks of "b" and of "d", the taken one among them, go before anything is taken.
  const auto storage = reopened();
  storage->remove(u"b");
  storage->remove(u"d");
  put(storage.get(), u"e", std::string(3000, 'e'));
  put(storage.get(), u"f", std::string(900, 'f'));
  EXPECT_EQ(get(storage.get(), u"e"), std::string(3000, 'e'));
  EXPECT_EQ(get(storage.get(), u"f"), std::string(900, 'f'));
  EXPECT_EQ(get(storage.get(), u"a"), "hello");
  EXPECT_TRUE(read_with_reader(path("s")).ok);
}

/// Creates elements, changes and removes them; `done` follows what has been completed.
void work(IStorageFile* storage, std::map<WString, std::string>& done) {
  const auto step = [&](const WString& name, std::string bytes) {
    done.erase(name);
    StorageTest::put(storage, name, bytes);
    done[name] = std::move(bytes);
  };
  step(u"a", "first");
  step(u"b", std::string(3000, 'b'));
  step(u"c", std::string(100, 'c'));
  done.erase(u"b");
  storage->remove(u"b");
  step(u"a", std::string(700, 'a'));
  done.erase(u"c");
  storage->rename(u"c", u"z");
  done[u"z"] = std::string(100, 'c');
  step(u"d", std::string(2000, 'd'));
}

TEST(FailingHost, NeverLosesWhatWasCompleted) {
  const TestProcess process;
  for (uint64_t call = 0;; ++call) {
    const auto model = make<ModelFile>();
    const auto faulty = make<FaultyFile>(model, Faults{.maxRead = 7, .failAt = call});
    std::map<WString, std::string> done;
    bool created = false;
    try {
      const auto storage = StorageTest::handle();
      storage->create(faulty.get(), kStorageCreate, 64);
      created = true;
      work(storage.get(), done);
    } catch (const Exception&) {
      // The failure comes at every call in turn.
    }
    EXPECT_EQ(faulty->refcount(), 1) << "call " << call;
    if (created) {
      const auto storage = StorageTest::handle();
      const auto failure = error_of<Exception>([&] { storage->open(make<ModelFile>(model->bytes).get(), 0); });
      ASSERT_FALSE(failure) << "call " << call << ": " << tsu::to_utf8(*failure).c_str();
      for (const auto& [name, bytes] : done) EXPECT_EQ(StorageTest::get(storage.get(), name), bytes) << "call " << call;
    }
    if (!faulty->hasFailed()) break;
  }
}

/// A storage in memory: "e" and "x" as `fill` leaves them, and the block of 300 bytes that "f" had on the free list.
std::string storage_with_a_free_block(void (*fill)(IStorageFile*)) {
  const auto model = make<ModelFile>();
  const auto storage = StorageTest::handle();
  storage->create(model.get(), kStorageCreate, 64);
  fill(storage.get());
  StorageTest::put(storage.get(), u"f", std::string(300, 'f'));
  StorageTest::put(storage.get(), u"f", "");
  return model->bytes;
}

/// Runs `change` on a copy of `bytes` whose file fails at each call in turn, then `check` on a storage opened on what
/// the copy then holds.
template <class Change, class Check>
void fail_each_call(const std::string& bytes, Change change, Check check) {
  for (uint64_t call = 0;; ++call) {
    const auto copy = make<ModelFile>(bytes);
    const auto faulty = make<FaultyFile>(copy, Faults{.failAt = call});
    try {
      const auto storage = StorageTest::handle();
      storage->open(faulty.get(), 0);
      change(storage.get());
    } catch (const Exception&) {
      // The failure comes at every call in turn.
    }
    const auto storage = StorageTest::handle();
    storage->open(make<ModelFile>(copy->bytes).get(), 0);
    const auto failure = error_of<Exception>([&] { check(storage.get(), call); });
    EXPECT_FALSE(failure) << "call " << call << ": " << tsu::to_utf8(*failure).c_str();
    if (!faulty->hasFailed()) break;
  }
}

TEST(FailingHost, KeepsAnEmptyElementWholeWhenItsFirstWriteFails) {
  const TestProcess process;
  const std::string bytes =
      storage_with_a_free_block([](IStorageFile* storage) { StorageTest::put(storage, u"e", ""); });
  fail_each_call(
      bytes, [](IStorageFile* storage) { StorageTest::put(storage, u"e", std::string(100, 'e')); },
      [](IStorageFile* storage, uint64_t call) {
        const std::string e = StorageTest::get(storage, u"e");
        EXPECT_TRUE(e.empty() || e == std::string(100, 'e')) << "call " << call;
      });
}

TEST(FailingHost, GivesAFreeBlockBackWhenTakingItFails) {
  const TestProcess process;
  // "e" has spare room in its block, which the record of "x" follows.
  const std::string bytes = storage_with_a_free_block([](IStorageFile* storage) {
    StorageTest::put(storage, u"e", "0123456789");
    StorageTest::put(storage, u"x", "x");
  });
  const auto append = [](IStorageFile* storage, char byte) {
    write_bytes(storage->openElement(u"e", kOpenWrite | kOpenKeep).get(), std::string(100, byte));
  };
  fail_each_call(
      bytes, [&](IStorageFile* storage) { append(storage, 'e'); },
      [&](IStorageFile* storage, uint64_t call) {
        // A free list that still names a block taken since gives it out no more; nothing is overwritten.
        const std::string before = StorageTest::get(storage, u"e");
        const bool created = !raised<FileException>([&] { StorageTest::put(storage, u"g", std::string(200, 'g')); });
        append(storage, 'a');
        if (created) {
          EXPECT_EQ(StorageTest::get(storage, u"g"), std::string(200, 'g')) << "call " << call;
        }
        EXPECT_EQ(StorageTest::get(storage, u"e"), before + std::string(100, 'a')) << "call " << call;
      });
}

TEST(FailingHost, GoesOnWithTheDirectoryThatTheFileHolds) {
  const TestProcess process;
  const auto model = make<ModelFile>();
  {
    const auto storage = StorageTest::handle();
    storage->create(model.get(), kStorageCreate, 64);
    for (const char16_t* name : {u"b", u"d", u"f", u"h"}) StorageTest::put(storage.get(), name, "x");
  }
  for (uint64_t call = 0;; ++call) {
    const auto copy = make<ModelFile>(model->bytes);
    const auto faulty = make<FaultyFile>(copy, Faults{.failAt = call});
    const auto storage = StorageTest::handle();
    if (raised<Exception>([&] { storage->open(faulty.get(), 0); })) continue;
    try {
      StorageTest::put(storage.get(), u"a", "a");
      storage->remove(u"d");
      storage->rename(u"b", u"g");
    } catch (const Exception&) {
      // The failure comes at every call in turn; the handle goes on.
    }
    if (!faulty->hasFailed()) break;
    StorageTest::put(storage.get(), u"c", "c");
    const auto reread = StorageTest::handle();
    reread->open(make<ModelFile>(copy->bytes).get(), 0);
    EXPECT_EQ(StorageTest::names(storage.get()), StorageTest::names(reread.get())) << "call " << call;
  }
}

/// A storage in memory whose directory holds b, d, f and h, each entry in a full block of its own, the last one at
/// the end of the file.
std::string storage_of_full_directory_blocks() {
  const auto model = make<ModelFile>();
  const auto first = StorageTest::handle();
  first->create(model.get(), kStorageCreate, 24);
  const auto second = StorageTest::handle();
  second->open(model.get(), 0);
  StorageTest::put(second.get(), u"x", "");
  second->remove(u"x");
  // The first handle reads the storage again, and its directory grows by blocks of 24 bytes.
  for (const char16_t* name : {u"b", u"d", u"f", u"h"}) StorageTest::put(first.get(), name, "");
  return model->bytes;
}

TEST(FailingHost, LosesNoEntryWhenTheDirectoryCannotGrow) {
  const TestProcess process;
  fail_each_call(
      storage_of_full_directory_blocks(), [](IStorageFile* storage) { StorageTest::put(storage, u"a", "a"); },
      [](IStorageFile* storage, uint64_t call) {
        for (const char16_t* name : {u"b", u"d", u"f", u"h"}) {
          EXPECT_EQ(StorageTest::names(storage, name).size(), 1u) << "call " << call << tsu::to_utf8(name).c_str();
        }
      });
}

TEST(FailingHost, LosesNoEntryThatARenameMoves) {
  const TestProcess process;
  const struct {
    const char16_t* from;
    const char16_t* to;
  } kCases[] = {{u"h", u"a"}, {u"b", u"i"}};
  for (const auto& c : kCases) {
    fail_each_call(
        storage_of_full_directory_blocks(), [&](IStorageFile* storage) { storage->rename(c.from, c.to); },
        [&](IStorageFile* storage, uint64_t call) {
          std::vector<WString> names = StorageTest::names(storage);
          std::replace(names.begin(), names.end(), WString(c.to), WString(c.from));
          // An entry may stand twice, but counts once, and none is lost.
          std::sort(names.begin(), names.end());
          EXPECT_THAT(names, testing::ElementsAre(u"b", u"d", u"f", u"h")) << "call " << call;
        });
  }
}

TEST(FailingHost, KeepsTheOldNameOrTheNewOneOfARenameThatChangesTheNamesLength) {
  const TestProcess process;
  const std::string bytes = storage_with_a_free_block([](IStorageFile* storage) {
    for (const char16_t* name : {u"a", u"b", u"bcdefgh"}) StorageTest::put(storage, name, tsu::to_utf8(name));
  });
  const struct {
    const char16_t* from;
    const char16_t* to;
  } kCases[] = {{u"b", u"abc"}, {u"bcdefgh", u"b2"}, {u"a", u"bcd"}};
  for (const auto& c : kCases) {
    fail_each_call(
        bytes, [&](IStorageFile* storage) { storage->rename(c.from, c.to); },
        [&](IStorageFile* storage, uint64_t call) {
          // Each element answers to its old name or its new one, never to a part of either.
          std::vector<WString> names = StorageTest::names(storage);
          for (WString& name : names) {
            const std::string bytes = StorageTest::get(storage, name);
            if (name == c.to) name = c.from;
            EXPECT_EQ(bytes, name == u"f" ? "" : std::string(tsu::to_utf8(name).c_str()))
                << "call " << call << " " << tsu::to_utf8(name).c_str();
          }
          std::sort(names.begin(), names.end());
          EXPECT_THAT(names, testing::ElementsAre(u"a", u"b", u"bcdefgh", u"f")) << "call " << call;
        });
  }
}

TEST(KilledHandle, LeavesAnotherHandleOnTheFileNothingToOverwrite) {
  const TestProcess process;
  const std::string bytes = storage_of_full_directory_blocks();
  for (uint64_t call = 0;; ++call) {
    const auto file = make<ModelFile>(bytes);
    const auto other = StorageTest::handle();
    other->open(file.get(), 0);
    const auto killed = make<FaultyFile>(file, Faults{.failAt = call, .dies = true});
    try {
      const auto storage = StorageTest::handle();
      storage->open(killed.get(), 0);
      StorageTest::put(storage.get(), u"c", "c");
      storage->remove(u"h");
    } catch (const Exception&) {
      // The writer dies at every call in turn.
    }
    if (!killed->hasFailed()) break;
    // The handle that lives on changes the directory as the file holds it, not as it held it before.
    StorageTest::put(other.get(), u"g", "g");
    const auto reread = StorageTest::handle();
    reread->open(make<ModelFile>(file->bytes).get(), 0);
    for (const char16_t* name : {u"b", u"d", u"f", u"g"}) {
      EXPECT_EQ(StorageTest::names(reread.get(), name).size(), 1u)
          << "call " << call << " " << tsu::to_utf8(name).c_str();
    }
    EXPECT_EQ(StorageTest::names(reread.get()), StorageTest::names(other.get())) << "call " << call;
  }
}

TEST(FailingHost, RemovesAnEntryLeftTwiceWithItsCopyAndFreesItsChainsOnce) {
  const TestProcess process;
  // "f" is the last entry, and empty.
  const std::string bytes = storage_with_a_free_block([](IStorageFile* storage) {
    for (const char16_t* name : {u"a", u"b", u"c"}) StorageTest::put(storage, name, std::string(100, char(name[0])));
  });
  for (const char16_t* mask : {u"f", u"*"}) {
    // A removal interrupted while it moves the entries down leaves an entry twice.
    fail_each_call(
        bytes, [](IStorageFile* storage) { storage->remove(u"a"); },
        [&](IStorageFile* storage, uint64_t call) {
          // An entry left twice goes with one removal.
          storage->remove(mask);
          EXPECT_THAT(StorageTest::names(storage, u"f"), testing::IsEmpty()) << "call " << call;
          for (const char16_t* name : {u"d", u"e", u"g"}) StorageTest::put(storage, name, std::string(300, 'n'));
          for (const char16_t* name : {u"d", u"e", u"g"}) {
            EXPECT_EQ(StorageTest::get(storage, name), std::string(300, 'n')) << "call " << call;
          }
          for (const char16_t* name : {u"b", u"c"}) {
            if (StorageTest::names(storage, name).empty()) continue;
            EXPECT_EQ(StorageTest::get(storage, name), std::string(100, char(name[0]))) << "call " << call;
          }
        });
  }
}

}  // namespace
}  // namespace vorn::test
